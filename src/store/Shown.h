#pragma once
// A value read for what is shown only. A read that a write depends on answers
// by its type (platform::Result: the value, "nothing there", or the failure);
// what is only drawn or listed may show a blank where the read failed, and
// say why. Such reads are named ...ForShow and hand a Shown: the value, or a
// blank with the reason when the read failed. A source that writes takes
// neither (the house test refuses a ...ForShow read and a Shown in a source
// that writes): a value kept for display never reaches a file.
#include <optional>
#include <string>

#include "platform/Status.h"

namespace store {

template <class T>
struct Shown {
  std::optional<T> value;  // nothing: none stored, or the read failed
  std::string why;         // the failure's text when the read failed ("" otherwise)
  bool Failed() const { return !why.empty(); }
  // The value, or `blank` where there is none.
  T Or(T blank) const { return value ? *value : blank; }
};

// A read's answer kept for display: its value (an empty optional: none
// stored), or a blank with the failure's text.
template <class T>
Shown<T> ShownOf(const platform::Result<std::optional<T>>& read) {
  if (!read) return Shown<T>{std::nullopt, read.status().Text()};
  return Shown<T>{read.Value(), {}};
}

}  // namespace store
