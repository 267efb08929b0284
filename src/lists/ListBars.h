#pragma once
// Bars of listed stocks for the makers that look at prices, loaded from the
// price store one stock at a time (current bar kind and generation). The
// chart's bar array and its counts are given back when the loader goes.
#include <cstdint>
#include <memory>

#include "store/KabukaIO.h"

class ListBarLoader {
 public:
  ListBarLoader();
  ~ListBarLoader();
  ListBarLoader(const ListBarLoader&) = delete;
  ListBarLoader& operator=(const ListBarLoader&) = delete;
  // The stock's bars as the chart's load leaves them; false when it has none.
  bool Load(int32_t code, int32_t slot, BarArrayType& bars, int32_t& loaded);

 private:
  struct Saved;
  std::unique_ptr<Saved> saved_;
};
