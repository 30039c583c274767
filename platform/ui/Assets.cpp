#include "platform/ui/Assets.h"

#include <nlohmann/json.hpp>

#include "platform/rtl/Resources.h"

namespace ui {

namespace {
const std::string kFolder = "assets/";
}

void TfgAssetCatalog::LoadFromText(std::string_view json, std::string_view source) {
    const std::string where = "Asset catalogue '" + std::string(source) + "'";
    nlohmann::json doc;
    try {
        doc = nlohmann::json::parse(json);
    } catch (const nlohmann::json::exception& e) {
        throw EAssetCatalogError(where + " does not parse: " + e.what());
    }
    if (!doc.is_object()) throw EAssetCatalogError(where + " is not a JSON object");

    std::map<std::string, std::string, std::less<>> images;
    std::map<std::string, TAlphaColor, std::less<>> colors;
    for (const auto& [key, value] : doc.items()) {
        if (!value.is_object()) throw EAssetCatalogError(where + ": '" + key + "' is not an object");
        if (key == "images") {
            for (const auto& [name, file] : value.items()) {
                if (!file.is_string() || file.get<std::string>().empty())
                    throw EAssetCatalogError(where + ": image '" + name + "' names no file");
                std::string resource = kFolder + file.get<std::string>();
                if (!rtl::Resources::Exists(resource))
                    throw EAssetCatalogError(where + ": image '" + name + "' refers to '" + file.get<std::string>() +
                                             "', which the build did not embed");
                images[name] = std::move(resource);
            }
        } else if (key == "colors") {
            for (const auto& [name, text] : value.items()) {
                if (!text.is_string()) throw EAssetCatalogError(where + ": colour '" + name + "' is not a string");
                try {
                    colors[name] = ParseAlphaColor(text.get<std::string>());
                } catch (const rtl::Exception& e) {
                    throw EAssetCatalogError(where + ": colour '" + name + "': " + e.Message());
                }
            }
        } else {
            throw EAssetCatalogError(where + ": unknown section '" + key + "'");
        }
    }
    images_ = std::move(images);
    colors_ = std::move(colors);
    loaded_ = true;
}

void TfgAssetCatalog::LoadFromResource() {
    std::span<const unsigned char> bytes;
    try {
        bytes = rtl::Resources::Find(ResourceName);
    } catch (const rtl::EResNotFound&) {
        throw EAssetCatalogError(std::string("Asset catalogue '") + ResourceName + "' is not embedded");
    }
    LoadFromText(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), ResourceName);
}

bool TfgAssetCatalog::HasImage(std::string_view name) const { return images_.find(name) != images_.end(); }
bool TfgAssetCatalog::HasColor(std::string_view name) const { return colors_.find(name) != colors_.end(); }

std::optional<TAlphaColor> TfgAssetCatalog::FindColor(std::string_view name) const {
    auto it = colors_.find(name);
    if (it == colors_.end()) return std::nullopt;
    return it->second;
}

TAlphaColor TfgAssetCatalog::Color(std::string_view name) const {
    if (auto c = FindColor(name)) return *c;
    throw EAssetCatalogError("No colour asset '" + std::string(name) + "'");
}

std::string TfgAssetCatalog::ImageResource(std::string_view name) const {
    auto it = images_.find(name);
    if (it == images_.end()) throw EAssetCatalogError("No image asset '" + std::string(name) + "'");
    return it->second;
}

std::span<const unsigned char> TfgAssetCatalog::ImageBytes(std::string_view name) const {
    return rtl::Resources::Find(ImageResource(name));
}

std::vector<std::string> TfgAssetCatalog::ImageNames() const {
    std::vector<std::string> names;
    for (const auto& [name, file] : images_) names.push_back(name);
    return names;
}

std::vector<std::string> TfgAssetCatalog::ColorNames() const {
    std::vector<std::string> names;
    for (const auto& [name, color] : colors_) names.push_back(name);
    return names;
}

TfgAssetCatalog& Assets() {
    static TfgAssetCatalog catalog;
    if (!catalog.Loaded()) catalog.LoadFromResource();
    return catalog;
}

}  // namespace ui
