#include <gtest/gtest.h>

#include <string>

#include "UiFixture.h"

namespace uitest {
namespace {

using ui::EAssetCatalogError;
using ui::TfgAssetCatalog;

TEST(AssetCatalogTest, EmbeddedCatalogueHoldsEveryImageTheScreensName) {
    const char* names[] = {"Image-1",  "Image-2",  "Image-3",  "Image-4",  "Image-5",  "Image-6",
                           "Image-8",  "Image-9",  "Image-10", "Image-12", "Image-13", "Image-14",
                           "Image-15", "Image-16", "Image-18", "wizard-1", "wizard\\Image", "wizard\\Image-1",
                           "outline_add_white", "baseline_share_white", "outline_search_white"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(ui::Assets().HasImage(name));
        auto bytes = ui::Assets().ImageBytes(name);
        std::string text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        EXPECT_EQ(text.rfind("<svg", 0), 0u);
    }
}

TEST(AssetCatalogTest, EmbeddedCatalogueHoldsEveryColourTheScreensName) {
    struct Case {
        const char* name;
        ui::TAlphaColor alphaAtLeast;
    };
    const Case cases[] = {
        {"Theme\\On Primary\\Text", 0xFF000000u},       {"Theme\\On Primary\\Secondary Text", 0x80000000u},
        {"Theme\\Primary\\Color", 0xFF000000u},         {"Theme\\Text\\Text", 0x80000000u},
        {"Theme\\Text\\Secondary Text", 0x40000000u},   {"Theme\\Text\\Disabled Text", 0x20000000u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto color = ui::Assets().FindColor(c.name);
        ASSERT_TRUE(color.has_value());
        EXPECT_GE(*color & 0xFF000000u, c.alphaAtLeast);
    }
}

TEST(AssetCatalogTest, CatalogueThatDoesNotParseGivesAClearError) {
    TfgAssetCatalog catalog;
    try {
        catalog.LoadFromText(R"({ "images": { "Image-1": "images/arrow_back_white.svg", } )", "assets/config.json");
        FAIL() << "should not load";
    } catch (const EAssetCatalogError& e) {
        std::string message = e.what();
        EXPECT_NE(message.find("assets/config.json"), std::string::npos) << message;
        EXPECT_NE(message.find("does not parse"), std::string::npos) << message;
    }
    EXPECT_FALSE(catalog.Loaded());
}

TEST(AssetCatalogTest, FaultsInsideTheCatalogueAreNamed) {
    struct Case {
        const char* json;
        const char* expected;
    };
    const Case cases[] = {
        {R"({ "colors": { "Theme\\Text\\Text": "not a colour" } })", "Theme\\Text\\Text"},
        {R"({ "images": { "Image-99": "images/none.svg" } })", "images/none.svg"},
        {R"({ "images": { "Image-99": 5 } })", "Image-99"},
        {R"({ "fonts": {} })", "fonts"},
        {R"([1, 2])", "not a JSON object"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        TfgAssetCatalog catalog;
        try {
            catalog.LoadFromText(c.json, "test catalogue");
            FAIL() << "should not load";
        } catch (const EAssetCatalogError& e) {
            EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
        }
    }
}

TEST(AssetCatalogTest, ColoursAreARGB) {
    struct Case {
        const char* text;
        ui::TAlphaColor value;
    };
    const Case cases[] = {{"FF222222", 0xFF222222u}, {"8A000000", 0x8A000000u}, {"#ffb00020", 0xFFB00020u},
                          {"FFFFFF", 0xFFFFFFFFu}};
    for (const auto& c : cases) EXPECT_EQ(ui::ParseAlphaColor(c.text), c.value) << c.text;
    EXPECT_THROW(ui::ParseAlphaColor("FF22222"), rtl::EConvertError);
    EXPECT_THROW(ui::ParseAlphaColor("GG222222"), rtl::EConvertError);
    EXPECT_EQ(ui::AlphaColorToString(0xFFB00020u), "FFB00020");
}

}  // namespace
}  // namespace uitest
