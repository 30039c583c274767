#pragma once
// The asset catalogue "assets/config.json": names of images and colours mapped to an SVG file
// (an embedded resource under "assets/") or an ARGB colour.
//   { "images": { "Image-1": "images/arrow_back.svg", ... },
//     "colors": { "Theme\\Text\\Text": "DE000000", ... } }
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/Exceptions.h"
#include "platform/ui/Types.h"

namespace ui {

class EAssetCatalogError : public rtl::Exception {
    using rtl::Exception::Exception;
};

class TfgAssetCatalog {
public:
    static constexpr const char* ResourceName = "assets/config.json";

    // Replaces the catalogue with the one in `json`; throws EAssetCatalogError naming `source`
    // and the fault (JSON that does not parse, a bad colour, a file that is not embedded).
    void LoadFromText(std::string_view json, std::string_view source);
    // Reads the embedded catalogue (ResourceName).
    void LoadFromResource();
    bool Loaded() const { return loaded_; }

    bool HasImage(std::string_view name) const;
    bool HasColor(std::string_view name) const;
    std::optional<TAlphaColor> FindColor(std::string_view name) const;
    // The colour of `name`; throws EAssetCatalogError when there is none.
    TAlphaColor Color(std::string_view name) const;
    // Resource name of the image's file ("assets/images/add.svg"); throws when there is none.
    std::string ImageResource(std::string_view name) const;
    // The SVG bytes of an image; throws when there is none.
    std::span<const unsigned char> ImageBytes(std::string_view name) const;
    std::vector<std::string> ImageNames() const;
    std::vector<std::string> ColorNames() const;

private:
    std::map<std::string, std::string, std::less<>> images_;
    std::map<std::string, TAlphaColor, std::less<>> colors_;
    bool loaded_ = false;
};

// The application's catalogue; read from the embedded resource at its first use when
// TfgApplication::Initialize has not read it yet.
TfgAssetCatalog& Assets();

}  // namespace ui
