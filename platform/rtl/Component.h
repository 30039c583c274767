#pragma once
// Components with owner and name, a table of published methods, and the class registry that
// the stored-layout reader builds components through.
#include <any>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/rtl/Exceptions.h"

namespace rtl {

// Handlers published by a root component (a form or a data module), looked up by name.
// Each entry is a std::function of the handler's own signature.
class TMethodTable {
public:
    template <class Signature>
    void Add(std::string name, std::function<Signature> handler) {
        methods_[std::move(name)] = std::move(handler);
    }
    bool Contains(std::string_view name) const { return methods_.find(name) != methods_.end(); }

    // The handler under `name` with the given signature; throws EReadError when it is missing
    // or has another signature.
    template <class Signature>
    std::function<Signature> Find(std::string_view name) const {
        auto it = methods_.find(name);
        if (it == methods_.end()) throw EReadError("No published method named '" + std::string(name) + "'");
        if (auto* f = std::any_cast<std::function<Signature>>(&it->second)) return *f;
        throw EReadError("Published method '" + std::string(name) + "' has another signature");
    }

private:
    std::map<std::string, std::any, std::less<>> methods_;
};

class TComponent {
public:
    explicit TComponent(TComponent* AOwner);
    virtual ~TComponent();
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    std::string Name;

    TComponent* Owner() const { return owner_; }
    int ComponentCount() const { return static_cast<int>(components_.size()); }
    TComponent* Components(int index) const { return components_.at(static_cast<std::size_t>(index)); }
    // A component owned directly by this one, by name (case-insensitive as names of the layout).
    TComponent* FindComponent(std::string_view name) const;
    // The class name under which the registry knows this component.
    virtual std::string ClassName() const;

    // Published methods, looked up by name when a stored layout binds an event.
    TMethodTable& Methods() { return methods_; }
    const TMethodTable& Methods() const { return methods_; }

    // Stored-layout hooks. SetProperty returns false for a name the class does not know.
    virtual bool SetProperty(std::string_view name, const nlohmann::json& value);
    // Binds the event `event` to the handler `handler` of `root`'s published methods.
    virtual bool BindEvent(std::string_view event, std::string_view handler, TComponent& root);
    // Called by the reader for a child listed under this component in the layout; a visual
    // control becomes the child's parent, a non-visual component ignores it.
    virtual void InsertChild(TComponent& child);
    // A child entry whose class is not a component but part of this one (item styles, menu
    // items, pages' templates); returns false if the component does not take raw children.
    virtual bool ReadSpecial(std::string_view key, const nlohmann::json& value, TComponent& root);
    // Called once every property, child and event of this component has been read.
    virtual void Loaded();

private:
    void RemoveOwned(TComponent* component);

    TComponent* owner_;
    std::vector<TComponent*> components_;  // owned; destroyed in reverse order of creation
    TMethodTable methods_;
};

// The owner destroys its components; `Owned` makes that explicit at creation.
template <class T, class... Args>
T& Owned(TComponent* owner, Args&&... args) {
    auto* c = new T(owner, std::forward<Args>(args)...);  // owner takes it in TComponent's constructor
    return *c;
}

// Looks up a component by name under `root` and checks its class.
template <class T>
T& Field(const TComponent& root, std::string_view name) {
    TComponent* c = root.FindComponent(name);
    if (!c) throw EReadError("Component '" + std::string(name) + "' missing from the stored layout");
    auto* t = dynamic_cast<T*>(c);
    if (!t) throw EReadError("Component '" + std::string(name) + "' has an unexpected class");
    return *t;
}

using TComponentFactory = std::function<TComponent*(TComponent* owner)>;

// Class registry: the layers register every class that a stored layout may name.
class TClassRegistry {
public:
    static void Register(const std::string& className, TComponentFactory factory);
    static bool IsRegistered(std::string_view className);
    static TComponent* Create(std::string_view className, TComponent* owner);
};

template <class T>
void RegisterClass(const std::string& className) {
    TClassRegistry::Register(className, [](TComponent* owner) -> TComponent* { return new T(owner); });
}

// Stored-layout reader. A layout is a JSON object:
//   { "class": "TDataModule2", "name": "DataModule2",
//     "properties": { "Width": 375, "Options.UseUnicode": true, ... },
//     "events": { "BeforeConnect": "LiteConnection1BeforeConnect" },
//     "children": [ { "class": "TLiteQuery", "name": "LQfree1", ... }, ... ],
//     ...any other key is passed to ReadSpecial of the component it stands in }
// The root's own class is not created: the reader fills the root that the caller made.
// Every component of the tree is owned by `root`; events bind to `root`'s published methods.
// Properties are applied in the order of their names (JSON objects keep no order); a class
// whose properties depend on each other settles them in Loaded().
class TLayoutReader {
public:
    // Reads the layout text into `root`. Throws EReadError naming the place of any fault.
    static void ReadRoot(TComponent& root, std::string_view layoutJson);
    // Reads the layout from the embedded resource `resourceName`.
    static void ReadRootResource(TComponent& root, const std::string& resourceName);
    // Creates one component entry, owned by `owner`, placed under `parent`, its events bound to
    // `root`'s published methods (item templates are owned by their item, bound to the form).
    static TComponent& ReadComponent(const nlohmann::json& entry, TComponent& owner, TComponent& root,
                                     TComponent* parent);
    // Reads the properties, events, children and special keys of `entry` into `target`; the
    // children are owned by `owner`.
    static void ReadInto(TComponent& target, const nlohmann::json& entry, TComponent& owner, TComponent& root);
};

}  // namespace rtl
