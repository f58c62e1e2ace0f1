#include "tools/tripsheet/info_dialogs.h"

#include "platform/winsys/services.h"

namespace tripsheet {

void ShowError(std::string_view message) {
    ws::beep(ws::Sound::error);
    ws::message_box(message, {}, ws::MsgButtons::ok, ws::MsgIcon::error);
}

}  // namespace tripsheet
