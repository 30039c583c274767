#include "platform/ui/gtk/Views.h"

namespace ui::gtk {

namespace {

template <class TView, class TModel>
std::unique_ptr<TControlView> Try(TViewServices& services, TfgControl& control) {
    if (auto* model = dynamic_cast<TModel*>(&control)) return std::make_unique<TView>(services, *model);
    return nullptr;
}

}  // namespace

std::unique_ptr<TControlView> MakeView(TViewServices& services, TfgControl& control) {
    using Maker = std::unique_ptr<TControlView> (*)(TViewServices&, TfgControl&);
    static constexpr Maker makers[] = {
        &Try<TLabelView, TfgLabel>,
        &Try<TButtonView, TfgButton>,
        &Try<TEditView, TfgEdit>,
        &Try<TCheckBoxView, TfgCheckBox>,
        &Try<TImageView, TfgImage>,
        &Try<TRectangleView, TfgRectangle>,
        &Try<TCardView, TfgCardPanel>,
        &Try<TLineView, TfgLine>,
        &Try<TProgressView, TfgProgressBar>,
        &Try<TSpinnerView, TfgActivityIndicator>,
        &Try<TNavigationBarView, TfgNavigationBar>,
        &Try<TListMenuView, TfgListMenu>,
        &Try<TDrawerLayoutView, TfgDrawerLayout>,
        &Try<TPageControlView, TfgPageControl>,
        &Try<TCollectionViewView, TfgCollectionView>,
        &Try<TRowView, TfgCollectionViewStyleItem>,
        &Try<TWebView, TfgWebBrowser>,
    };
    for (Maker make : makers)
        if (auto view = make(services, control)) return view;
    // Forms, layouts, pages, drawers: a box with the control's background.
    return std::make_unique<TControlView>(services, control);
}

}  // namespace ui::gtk
