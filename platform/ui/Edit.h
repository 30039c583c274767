#pragma once
#include <string>

#include "platform/ui/Control.h"

namespace ui {

enum class TfgSpellCheckingType { Default, No, Yes };

class TfgEdit : public TfgControl {
public:
    explicit TfgEdit(rtl::TComponent* AOwner);
    std::string ClassName() const override { return "TfgEdit"; }

    // Setting the text from code raises nothing.
    std::string Text;
    std::string TextPrompt;
    TfgTextSettings TextSettings;
    TfgSpellCheckingType SpellCheckingType = TfgSpellCheckingType::Default;
    bool ShowVirtualKeyboardOnFocus = true;

    // Raised after every edit the user makes; Text already holds the new value.
    TNotifyEvent OnChanging;

    // Gives the edit the input focus (and shows the keyboard when ShowVirtualKeyboardOnFocus).
    void SetFocus();
    bool IsFocused() const;

    // ---- user input (backends, tests): the user changed the text to `newText`.
    bool PerformTextChange(const std::string& newText);
    // The user typed `text` one character (UTF-8 code point) at a time: one change each.
    bool PerformTyping(std::string_view text);
    // The user deleted the last character.
    bool PerformBackspace();

    bool SetControlProperty(std::string_view name, const nlohmann::json& value) override;
    bool BindControlEvent(std::string_view event, std::string_view handler, rtl::TComponent& root) override;
    bool MeasuresContent() const override { return true; }
    TSizeF MeasureContent(float width, TfgMeasuringSpecification widthSpec, float height,
                          TfgMeasuringSpecification heightSpec) override;
    std::string MeasureKey() const override;
};

}  // namespace ui
