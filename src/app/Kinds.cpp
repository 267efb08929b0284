/*
 * Turns a bar kind into a string literal, never null.
 */
#include "app/Kinds.h"

const char* AshiText(AshiType ashi) {
  switch (ashi) {
    case AshiType::Week: return "Week";
    case AshiType::Month: return "Month";
    case AshiType::Year: return "Year";
    // Day shares the final return with values outside the enum.
    case AshiType::Day: break;
  }
  return "Day";
}
