// The asset catalogue reader. Any text either replaces the catalogue or fails with
// EAssetCatalogError and leaves the catalogue that was there untouched.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/FuzzCheck.h"
#include "platform/rtl/Resources.h"
#include "platform/ui/Assets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    ui::TfgAssetCatalog catalog;
    // A known catalogue loaded first, with one colour and no images, gives the checks after a
    // failed load an exact state to compare against.
    catalog.LoadFromText(R"({"images": {}, "colors": {"Before": "FF102030"}})", "before");
    try {
        catalog.LoadFromText(text, "fuzz");
    } catch (const ui::EAssetCatalogError& e) {
        FUZZ_CHECK(std::string_view(e.what()).find("'fuzz'") != std::string_view::npos, "the fault does not name its source");
        FUZZ_CHECK(catalog.Loaded() && catalog.HasColor("Before") && catalog.Color("Before") == 0xFF102030u,
                   "a failed load changed the catalogue");
        FUZZ_CHECK(catalog.ImageNames().empty() && catalog.ColorNames().size() == 1, "a failed load added names");
        return 0;
    }
    // After a successful load, each image needs its own bytes or an embedded resource under the
    // name the catalogue gives it.
    for (const std::string& name : catalog.ImageNames())
        FUZZ_CHECK(!catalog.ImageBytes(name).empty() || rtl::Resources::Exists(catalog.ImageResource(name)),
                   "an image whose file is not embedded");
    for (const std::string& name : catalog.ColorNames()) FUZZ_CHECK(catalog.FindColor(name).has_value(), "a colour that is not there");
    return 0;
}
