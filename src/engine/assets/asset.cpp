/*
 * Tells reflection about text and data assets, and gives a text asset's text as a view without a
 * leading byte-order mark.
 */
#include "engine/assets/asset.h"

#include "base/text.h"
#include "reflect/type_builder.h"

namespace ostrel::engine {

std::string_view TextAsset::GetText() const { return WithoutBom(bytes_); }

void TextAsset::Describe(TypeBuilder<TextAsset>& type) {
  type.Constructor<std::string>()
      .Field("bytes", &TextAsset::bytes_)
      .ReadOnly()
      .Property("text", &TextAsset::GetText);
}

void DataAsset::Describe(TypeBuilder<DataAsset>&) {}

}  // namespace ostrel::engine
