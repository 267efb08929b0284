#pragma once
// Opens a window of another area by its opener's name.
#include <string>

void PricesOpen(const std::string& name);
