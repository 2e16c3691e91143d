/*
 * Builds the JSON text that the blueprint benches parse, with a header first and then the rows.
 */
#pragma once

#include <string>

#include "base/text.h"

namespace ostrel::bench {

/// The JSON of a screen of 200 nodes: rows of a picture and a label each.
inline std::string SampleBlueprint() {
  std::string rows;
  // 66 rows of three nodes make 198; the root and the header bring them to 200.
  for (int i = 0; i < 66; ++i) {
    // Doubled braces come out as single ones, and {0} is the row's number: row 7 sits at -70. The
    // leading comma follows the header or the row before.
    rows += fmt::format(R"(,{{"name": "Row{0}",
      "rect": {{"anchorMin": [0, 1], "anchorMax": [1, 1], "anchoredPosition": [0, -{0}0], "sizeDelta": [0, 40]}},
      "children": [
        {{"name": "Icon", "rect": {{"anchoredPosition": [-80, 0], "sizeDelta": [32, 32]}},
         "components": [{{"type": "Image", "color": "#3366CC", "raycastTarget": false}}]}},
        {{"name": "Label", "rect": {{"anchoredPosition": [20, 0], "sizeDelta": [160, 32]}},
         "components": [{{"type": "Text", "text": "Row {0}", "fontSize": 18, "color": "#FFFFFF"}}]}}]}})",
                        i + 1);
  }
  return R"({"rect": {}, "children": [{"name": "Header", "rect": {}})" + rows + "]}";
}

}  // namespace ostrel::bench
