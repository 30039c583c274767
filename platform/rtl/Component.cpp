#include "platform/rtl/Component.h"

#include <algorithm>
#include <mutex>
#include <nlohmann/json.hpp>

#include "platform/rtl/Resources.h"

namespace rtl {

namespace {

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

struct Registry {
    std::mutex mutex;
    std::map<std::string, TComponentFactory, std::less<>> factories;
};

Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

std::string Describe(const TComponent& c) {
    return (c.Name.empty() ? std::string("<unnamed>") : c.Name) + " (" + c.ClassName() + ")";
}

}  // namespace

TComponent::TComponent(TComponent* AOwner) : owner_(AOwner) {
    if (owner_) owner_->components_.push_back(this);
}

TComponent::~TComponent() {
    // Owned components go first, newest first, so none outlives what it was built on.
    while (!components_.empty()) {
        TComponent* last = components_.back();
        components_.pop_back();
        last->owner_ = nullptr;
        delete last;
    }
    if (owner_) owner_->RemoveOwned(this);
}

void TComponent::RemoveOwned(TComponent* component) {
    components_.erase(std::remove(components_.begin(), components_.end(), component), components_.end());
}

TComponent* TComponent::FindComponent(std::string_view name) const {
    for (TComponent* c : components_)
        if (SameNameIgnoringCase(c->Name, name)) return c;
    return nullptr;
}

std::string TComponent::ClassName() const { return "TComponent"; }

bool TComponent::SetProperty(std::string_view name, const nlohmann::json& value) {
    if (name == "Name") {
        Name = value.get<std::string>();
        return true;
    }
    return false;
}

bool TComponent::BindEvent(std::string_view, std::string_view, TComponent&) { return false; }

void TComponent::InsertChild(TComponent&) {}

bool TComponent::ReadSpecial(std::string_view, const nlohmann::json&, TComponent&) { return false; }

void TComponent::Loaded() {}

void TClassRegistry::Register(const std::string& className, TComponentFactory factory) {
    auto& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    r.factories[className] = std::move(factory);
}

bool TClassRegistry::IsRegistered(std::string_view className) {
    auto& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    return r.factories.find(className) != r.factories.end();
}

TComponent* TClassRegistry::Create(std::string_view className, TComponent* owner) {
    TComponentFactory factory;
    {
        auto& r = TheRegistry();
        std::lock_guard lock(r.mutex);
        auto it = r.factories.find(className);
        if (it == r.factories.end()) throw EReadError("Class '" + std::string(className) + "' is not registered");
        factory = it->second;
    }
    return factory(owner);
}

void TLayoutReader::ReadRoot(TComponent& root, std::string_view layoutJson) {
    nlohmann::json doc;
    try {
        doc = nlohmann::json::parse(layoutJson);
    } catch (const nlohmann::json::exception& e) {
        throw EReadError(std::string("Stored layout does not parse: ") + e.what());
    }
    if (!doc.is_object()) throw EReadError("Stored layout is not an object");
    ReadInto(root, doc, root, root);
}

void TLayoutReader::ReadRootResource(TComponent& root, const std::string& resourceName) {
    const auto bytes = Resources::Find(resourceName);
    try {
        ReadRoot(root, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    } catch (const EReadError& e) {
        throw EReadError("Stored layout '" + resourceName + "': " + e.Message());
    }
}

TComponent& TLayoutReader::ReadComponent(const nlohmann::json& entry, TComponent& owner, TComponent& root,
                                         TComponent* parent) {
    if (!entry.is_object() || !entry.contains("class") || !entry["class"].is_string())
        throw EReadError("A component entry under " + Describe(owner) + " has no class");
    TComponent* created = TClassRegistry::Create(entry["class"].get<std::string>(), &owner);
    try {
        if (auto name = entry.find("name"); name != entry.end()) created->Name = name->get<std::string>();
        if (parent) parent->InsertChild(*created);
        ReadInto(*created, entry, owner, root);
    } catch (...) {
        delete created;  // leaves its owner's list in its destructor
        throw;
    }
    return *created;
}

void TLayoutReader::ReadInto(TComponent& target, const nlohmann::json& entry, TComponent& owner,
                             TComponent& root) {
    try {
        for (const auto& [key, value] : entry.items()) {
            if (key == "class" || key == "name") continue;
            if (key == "properties") {
                if (!value.is_object()) throw EReadError("properties of " + Describe(target) + " is not an object");
                for (const auto& [prop, v] : value.items())
                    if (!target.SetProperty(prop, v))
                        throw EReadError("Unknown property '" + prop + "' of " + Describe(target));
            } else if (key == "events") {
                if (!value.is_object()) throw EReadError("events of " + Describe(target) + " is not an object");
                for (const auto& [event, handler] : value.items()) {
                    if (!handler.is_string()) throw EReadError("Event '" + event + "' of " + Describe(target) + " names no handler");
                    if (!target.BindEvent(event, handler.get<std::string>(), root))
                        throw EReadError("Unknown event '" + event + "' of " + Describe(target));
                }
            } else if (key == "children") {
                if (!value.is_array()) throw EReadError("children of " + Describe(target) + " is not an array");
                for (const auto& child : value) ReadComponent(child, owner, root, &target);
            } else if (!target.ReadSpecial(key, value, root)) {
                throw EReadError("Unknown key '" + key + "' in " + Describe(target));
            }
        }
        target.Loaded();
    } catch (const nlohmann::json::exception& e) {
        throw EReadError("Bad value in " + Describe(target) + ": " + e.what());
    }
}

}  // namespace rtl
