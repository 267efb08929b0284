#pragma once
// Window bounds kept from run to run under a text key ("FormPostn.Dat").
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/State.h"
#include "store/StoreCommon.h"

#pragma pack(push, 1)
struct FormPositionRecordType {
  store::ShortStr<50> FormKey;  // 0: empty = free record
  uint8_t Gap51;                // 51
  int32_t Height;               // 52
  int32_t Width;                // 56
  int32_t Top;                  // 60
  int32_t Left;                 // 64
};
#pragma pack(pop)
static_assert(sizeof(FormPositionRecordType) == 68);
static_assert(offsetof(FormPositionRecordType, FormKey) == 0);
static_assert(offsetof(FormPositionRecordType, Height) == 52);
static_assert(offsetof(FormPositionRecordType, Width) == 56);
static_assert(offsetof(FormPositionRecordType, Top) == 60);
static_assert(offsetof(FormPositionRecordType, Left) == 64);

// Screen size the bounds are fitted to; the UI sets it at start-up.
struct FormPosStateType {
  int32_t ScreenWidth = 1920;
  int32_t ScreenHeight = 1080;
};
inline FormPosStateType FormPosState;
inline const app::StateReset FormPosStateReset{"store/FormPosIO", [] { app::Renew(FormPosState); }, app::AtFolderChange::KeepAll("the screen's size: nothing of a folder")};
inline int32_t& ScreenWidth = FormPosState.ScreenWidth;
inline int32_t& ScreenHeight = FormPosState.ScreenHeight;

extern const char* const FormPositionFileName;  // "FormPostn.Dat"
std::string FormPositionPath();

// height and width hold the window's current size on entry; the four hold the
// bounds to use on return. True when the key was stored (a key met the
// first time is stored with the bounds given back, where the folder can be
// written). Fails only when the file cannot be read.
platform::Result<bool> FormPositionLoad(const std::string& key, int32_t& height, int32_t& width, int32_t& left,
                                        int32_t& top);
platform::Status FormPositionSave(const std::string& key, int32_t height, int32_t width, int32_t left, int32_t top);
