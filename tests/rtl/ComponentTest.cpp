#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/rtl/Component.h"
#include "platform/rtl/Resources.h"

namespace {

using rtl::TComponent;
using rtl::TLayoutReader;

std::vector<std::string>& DestroyLog() {
    static std::vector<std::string> log;
    return log;
}

// A small control: two properties, one event, children placed inside it, raw "items".
class TTestBox : public TComponent {
public:
    explicit TTestBox(TComponent* owner) : TComponent(owner) {}
    ~TTestBox() override { DestroyLog().push_back(Name); }
    std::string ClassName() const override { return "TTestBox"; }

    bool SetProperty(std::string_view name, const nlohmann::json& value) override {
        if (name == "Width") Width = value.get<int>();
        else if (name == "Caption") Caption = value.get<std::string>();
        else return TComponent::SetProperty(name, value);
        propertyOrder.emplace_back(name);
        return true;
    }
    bool BindEvent(std::string_view event, std::string_view handler, TComponent& root) override {
        if (event != "OnTap") return false;
        OnTap = root.Methods().Find<void(TComponent*)>(handler);
        return true;
    }
    void InsertChild(TComponent& child) override { children.push_back(&child); }
    bool ReadSpecial(std::string_view key, const nlohmann::json& value, TComponent&) override {
        if (key != "items") return false;
        for (const auto& item : value) items.push_back(item.get<std::string>());
        return true;
    }
    void Loaded() override { loaded = true; }

    int Width = 0;
    std::string Caption;
    std::function<void(TComponent*)> OnTap;
    std::vector<TComponent*> children;
    std::vector<std::string> items;
    std::vector<std::string> propertyOrder;
    bool loaded = false;
};

// A form-like root that publishes its handlers by name.
class TTestForm : public TComponent {
public:
    TTestForm() : TComponent(nullptr) {
        Methods().Add<void(TComponent*)>("Box1Tap", [this](TComponent* sender) { tapped.push_back(sender->Name); });
        Methods().Add<void()>("NoSender", [] {});
    }
    std::string ClassName() const override { return "TTestForm"; }
    std::vector<std::string> tapped;
};

class LayoutReader : public testing::Test {
protected:
    static void SetUpTestSuite() { rtl::RegisterClass<TTestBox>("TTestBox"); }
    void SetUp() override { DestroyLog().clear(); }

    // Reads `layout` and returns the message of the EReadError it must raise.
    static std::string ReadError(const std::string& layout) {
        TTestForm form;
        try {
            TLayoutReader::ReadRoot(form, layout);
        } catch (const rtl::EReadError& e) {
            return e.what();
        }
        ADD_FAILURE() << "no error for " << layout;
        return {};
    }
};

const char* const kLayout = R"({
  "class": "TTestForm", "name": "Form1",
  "children": [
    { "class": "TTestBox", "name": "Box1",
      "properties": { "Caption": "Рассчитать", "Width": 120 },
      "events": { "OnTap": "Box1Tap" },
      "children": [ { "class": "TTestBox", "name": "Inner", "items": ["a", "b"] } ] },
    { "class": "TTestBox", "name": "Box2", "properties": { "Width": 7 } }
  ]
})";

TEST_F(LayoutReader, BuildsTheTreeOwnedByTheRoot) {
    TTestForm form;
    TLayoutReader::ReadRoot(form, kLayout);
    EXPECT_EQ(form.Name, "");  // the root's own entry names the class the caller made
    ASSERT_EQ(form.ComponentCount(), 3);
    auto& box1 = rtl::Field<TTestBox>(form, "box1");  // names are matched ignoring case
    auto& inner = rtl::Field<TTestBox>(form, "Inner");
    auto& box2 = rtl::Field<TTestBox>(form, "Box2");
    EXPECT_EQ(box1.Owner(), &form);
    EXPECT_EQ(inner.Owner(), &form);
    EXPECT_EQ(box1.Caption, "Рассчитать");
    EXPECT_EQ(box1.Width, 120);
    EXPECT_EQ(box1.propertyOrder, (std::vector<std::string>{"Caption", "Width"}));
    EXPECT_EQ(box1.children, (std::vector<TComponent*>{&inner}));
    EXPECT_EQ(inner.items, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(box2.Width, 7);
    EXPECT_TRUE(box1.loaded && inner.loaded && box2.loaded);
    EXPECT_THROW(rtl::Field<TTestBox>(form, "Box3"), rtl::EReadError);
}

TEST_F(LayoutReader, EventBindsToThePublishedMethodByName) {
    TTestForm form;
    TLayoutReader::ReadRoot(form, kLayout);
    auto& box1 = rtl::Field<TTestBox>(form, "Box1");
    ASSERT_TRUE(box1.OnTap);
    box1.OnTap(&box1);
    EXPECT_EQ(form.tapped, (std::vector<std::string>{"Box1"}));
    EXPECT_FALSE(rtl::Field<TTestBox>(form, "Box2").OnTap);
}

struct FaultCase {
    const char* name;
    const char* layout;
    std::vector<std::string> mentions;  // every one must appear in the message
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class LayoutFault : public LayoutReader, public testing::WithParamInterface<FaultCase> {};

TEST_P(LayoutFault, NamesThePlace) {
    const std::string message = ReadError(GetParam().layout);
    for (const auto& m : GetParam().mentions) EXPECT_NE(message.find(m), std::string::npos) << message;
}

INSTANTIATE_TEST_SUITE_P(
    All, LayoutFault,
    testing::Values(
        FaultCase{"UnknownProperty",
                  R"({"children":[{"class":"TTestBox","name":"Box1","properties":{"Heigth":3}}]})",
                  {"Heigth", "Box1", "TTestBox"}},
        FaultCase{"UnknownClass", R"({"children":[{"class":"TNoSuchBox","name":"Box1"}]})", {"TNoSuchBox"}},
        FaultCase{"UnknownHandler",
                  R"({"children":[{"class":"TTestBox","name":"Box1","events":{"OnTap":"Missing"}}]})",
                  {"Missing"}},
        FaultCase{"HandlerOfAnotherSignature",
                  R"({"children":[{"class":"TTestBox","name":"Box1","events":{"OnTap":"NoSender"}}]})",
                  {"NoSender", "signature"}},
        FaultCase{"UnknownEvent",
                  R"({"children":[{"class":"TTestBox","name":"Box1","events":{"OnHover":"Box1Tap"}}]})",
                  {"OnHover", "Box1"}},
        FaultCase{"UnknownKey", R"({"children":[{"class":"TTestBox","name":"Box1","extra":1}]})", {"extra", "Box1"}},
        FaultCase{"BadValue", R"({"children":[{"class":"TTestBox","name":"Box1","properties":{"Width":"wide"}}]})",
                  {"Box1"}},
        FaultCase{"NoClass", R"({"children":[{"name":"Box1"}]})", {"no class"}},
        FaultCase{"NotJson", R"({"children":[)", {"parse"}}));

TEST_F(LayoutReader, AFailedEntryLeavesNothingBehind) {
    TTestForm form;
    EXPECT_THROW(TLayoutReader::ReadRoot(
                     form, R"({"children":[{"class":"TTestBox","name":"Box1","properties":{"Nope":1}}]})"),
                 rtl::EReadError);
    EXPECT_EQ(form.ComponentCount(), 0);
}

TEST_F(LayoutReader, ReadsFromAResourceAndNamesIt) {
    const std::string bad = R"({"children":[{"class":"TNoSuchBox"}]})";
    rtl::Resources::Install("TestLayoutBad", std::vector<unsigned char>(bad.begin(), bad.end()));
    TTestForm form;
    try {
        TLayoutReader::ReadRootResource(form, "TestLayoutBad");
        FAIL() << "no error";
    } catch (const rtl::EReadError& e) {
        EXPECT_NE(std::string(e.what()).find("TestLayoutBad"), std::string::npos) << e.what();
    }
    const std::string good = kLayout;
    rtl::Resources::Install("TestLayout", std::vector<unsigned char>(good.begin(), good.end()));
    TLayoutReader::ReadRootResource(form, "TestLayout");
    EXPECT_EQ(form.ComponentCount(), 3);
    rtl::Resources::Remove("TestLayout");
    rtl::Resources::Remove("TestLayoutBad");
}

TEST_F(LayoutReader, OwnerDestroysNewestFirst) {
    {
        TTestForm form;
        TLayoutReader::ReadRoot(form, kLayout);
        DestroyLog().clear();
    }
    EXPECT_EQ(DestroyLog(), (std::vector<std::string>{"Box2", "Inner", "Box1"}));
}

TEST(Component, DeletingAnOwnedComponentLeavesItsOwner) {
    TComponent owner(nullptr);
    auto& a = rtl::Owned<TTestBox>(&owner);
    a.Name = "A";
    auto& b = rtl::Owned<TTestBox>(&owner);
    b.Name = "B";
    delete &a;
    ASSERT_EQ(owner.ComponentCount(), 1);
    EXPECT_EQ(owner.Components(0), &b);
    EXPECT_EQ(owner.FindComponent("A"), nullptr);
}

}  // namespace
