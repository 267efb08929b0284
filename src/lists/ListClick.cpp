#include "lists/ListClick.h"

#include "util/TextAdm.h"

platform::Result<int32_t> ListAnswerInt(const std::string& answer) {
  const std::string text = DelComma(NumberInputText(answer));
  int32_t v = 0;
  if (!TryStrToInt(text, v)) return platform::Status::Error("数値を入力して下さい。", answer);
  return v;
}
