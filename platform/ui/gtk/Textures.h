#pragma once
// The asset catalogue's SVG images drawn as textures at the size they are shown, tinted on
// demand, kept for reuse.
#include <gtk/gtk.h>

#include <map>
#include <set>
#include <string>

#include "platform/ui/Types.h"

namespace ui::gtk {

enum class TImageFit { Fill, Contain, Cover };

class TTextureCache {
public:
    TTextureCache() = default;
    ~TTextureCache();
    TTextureCache(const TTextureCache&) = delete;
    TTextureCache& operator=(const TTextureCache&) = delete;

    // Image asset `name` drawn for a box of `width` x `height` pixels, every pixel recoloured
    // to `tint` (its alpha kept) unless the tint is null. The cache keeps the texture; nullptr
    // when the asset is unknown or does not draw (reported to the log once per name).
    GdkTexture* Get(const std::string& name, int width, int height, TImageFit fit, TAlphaColor tint);

private:
    GdkTexture* Draw(const std::string& name, int width, int height, TImageFit fit, TAlphaColor tint);
    std::map<std::string, GdkTexture*> textures_;
    std::set<std::string> failed_;
};

}  // namespace ui::gtk
