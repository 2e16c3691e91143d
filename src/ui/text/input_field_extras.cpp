/*
 * Describes to the type system the interface shared by the two input fields, and the fields
 * themselves through one common DescribeExtras.
 */
#include "ui/text/input_field_extras.h"

#include "base/text.h"
#include "reflect/type_builder.h"

namespace ostrel::ui {

// A script may set the text to none; it becomes an empty text here.
void IOstrelInputField::Describe(TypeBuilder<IOstrelInputField>& type) {
  type.Property(
          "OstrelTextStr", &Self::GetOstrelTextStr,
          [](Self& self, const OptionalText& text) { self.SetOstrelTextStr(text.value_or("")); })
      .Property("OstrelCharacterLimit", &Self::GetOstrelCharacterLimit,
                &Self::SetOstrelCharacterLimit)
      .Property("OstrelIsFocused", &Self::GetOstrelIsFocused);
}

void OstrelInputField::Describe(TypeBuilder<OstrelInputField>& type) { DescribeExtras(type); }

void XGTXInputField::Describe(TypeBuilder<XGTXInputField>& type) { DescribeExtras(type); }

}  // namespace ostrel::ui
