#pragma once
// A form like the application's main screen, read from the embedded layout "TSampleForm".
#include <string>
#include <vector>

#include "platform/rtl/Component.h"
#include "platform/ui/UI.h"

namespace uitest {

class TSampleForm : public ui::TfgForm {
public:
    explicit TSampleForm(rtl::TComponent* AOwner) : ui::TfgForm(AOwner) {
        Publish("FormCreate", &TSampleForm::FormCreate);
        Publish("FormShow", &TSampleForm::FormShow);
        Publish("FormHide", &TSampleForm::FormHide);
        Publish("AddTap", &TSampleForm::AddTap);
        Publish("NothingTap", &TSampleForm::NothingTap);
        Publish("NavigationIconTap", &TSampleForm::NavigationIconTap);
        Publish("PageChanged", &TSampleForm::PageChanged);
        Publish("ListGetItemCount", &TSampleForm::ListGetItemCount);
        Publish("ListBindItem", &TSampleForm::ListBindItem);
        Publish("ListTapItem", &TSampleForm::ListTapItem);
        Publish("ClearTap", &TSampleForm::ClearTap);
        Publish("CalculateTap", &TSampleForm::CalculateTap);
        Publish("Edit1Changing", &TSampleForm::Edit1Changing);
        Publish("HelpTap", &TSampleForm::HelpTap);
        Publish("FooterTap", &TSampleForm::FooterTap);
    }
    std::string ClassName() const override { return "TSampleForm"; }

    void Loaded() override {
        dr1 = &rtl::Field<ui::TfgDrawerLayout>(*this, "dr1");
        fgNavigationBar1 = &rtl::Field<ui::TfgNavigationBar>(*this, "fgNavigationBar1");
        fgPageControl1 = &rtl::Field<ui::TfgPageControl>(*this, "fgPageControl1");
        fgCollectionView1 = &rtl::Field<ui::TfgCollectionView>(*this, "fgCollectionView1");
        fgButton1 = &rtl::Field<ui::TfgButton>(*this, "fgButton1");
        fgButton2 = &rtl::Field<ui::TfgButton>(*this, "fgButton2");
        fgWebBrowser1 = &rtl::Field<ui::TfgWebBrowser>(*this, "fgWebBrowser1");
        Edit1 = &rtl::Field<ui::TfgEdit>(*this, "Edit1");
        fgListMenu1 = &rtl::Field<ui::TfgListMenu>(*this, "fgListMenu1");
        fgImage3 = &rtl::Field<ui::TfgImage>(*this, "fgImage3");
    }

    // Controls of the stored layout.
    ui::TfgDrawerLayout* dr1 = nullptr;
    ui::TfgNavigationBar* fgNavigationBar1 = nullptr;
    ui::TfgPageControl* fgPageControl1 = nullptr;
    ui::TfgCollectionView* fgCollectionView1 = nullptr;
    ui::TfgButton* fgButton1 = nullptr;
    ui::TfgButton* fgButton2 = nullptr;
    ui::TfgWebBrowser* fgWebBrowser1 = nullptr;
    ui::TfgEdit* Edit1 = nullptr;
    ui::TfgListMenu* fgListMenu1 = nullptr;
    ui::TfgImage* fgImage3 = nullptr;

    // What the handlers saw.
    std::vector<std::string> drugs;
    std::vector<std::string> log;  // events in order
    std::vector<std::string> changes;  // Edit1's text at each OnChanging
    int countAsked = 0;
    std::vector<int> bound;
    std::vector<int> tapped;

    void FormCreate(rtl::TComponent*) { log.push_back("create"); }
    void FormShow(rtl::TComponent*) { log.push_back("show"); }
    void FormHide(rtl::TComponent*) { log.push_back("hide"); }
    void AddTap(rtl::TComponent*) { log.push_back("add"); }
    void NothingTap(rtl::TComponent*) {}
    void NavigationIconTap(rtl::TComponent*) {
        if (fgNavigationBar1->ButtonsOptions.NavigationImageName == "Image-12") dr1->Open(true);
    }
    void PageChanged(rtl::TComponent*) { log.push_back("page " + std::to_string(fgPageControl1->PageIndex())); }
    int ListGetItemCount(rtl::TComponent*) {
        ++countAsked;
        return static_cast<int>(drugs.size());
    }
    void ListBindItem(rtl::TComponent*, int AIndex, const std::string&, ui::TfgItemWrapper* AItem) {
        bound.push_back(AIndex);
        auto* label = AItem->GetControlByLookupName<ui::TfgLabel>("drug");
        label->Text = drugs.at(static_cast<std::size_t>(AIndex));
        auto* minus = AItem->GetControlByLookupName<ui::TfgImage>("minus");
        minus->OnTap = [this](rtl::TComponent* Sender) { MinusTap(Sender); };
        minus->Tag = AIndex;
        ui::TSizeF size = label->MeasureSize(ui::TfgMeasuringSpecification::Fixed, label->Width(),
                                             ui::TfgMeasuringSpecification::Unspecified, 0);
        AItem->Item->Size.Height = size.Height + 16;
        AItem->Item->Realign();
    }
    void MinusTap(rtl::TComponent* Sender) {
        auto* image = dynamic_cast<ui::TfgImage*>(Sender);
        drugs.erase(drugs.begin() + image->Tag);
        fgCollectionView1->ReloadItems();
        // The image that raised this is still there until the event is over.
        log.push_back("removed at " + std::to_string(image->Tag));
    }
    void ListTapItem(rtl::TComponent*, int AIndex) { tapped.push_back(AIndex); }
    void ClearTap(rtl::TComponent*) {
        drugs = {"Гидроксихлорохин", "Амиодарон", "Дексмедетомидин", "Атазанавир"};
        fgCollectionView1->ReloadItems();
        fgButton1->Enabled = true;
        fgButton1->IconName = "Image-4";
    }
    void CalculateTap(rtl::TComponent*) {
        fgNavigationBar1->Title = "Выберите";
        fgPageControl1->GoToNextPage();
        fgNavigationBar1->ActionButtons.GetItemByIndex(0)->Visible = false;
        fgNavigationBar1->ActionButtons.GetItemByIndex(1)->Visible = true;
        fgWebBrowser1->LoadHTML("<p>report</p>", "");
    }
    void Edit1Changing(rtl::TComponent*) { changes.push_back(Edit1->Text); }
    void HelpTap(rtl::TComponent*) { log.push_back("help"); }
    void FooterTap(rtl::TComponent*) { ui::Application->OpenURL("https://example.org/"); }
};

}  // namespace uitest
