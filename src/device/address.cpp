/*
 * Handles the two address buttons. The read sends a fixed address request at once. The change
 * parses both typed addresses, floors them and checks their ranges before it sends anything. Any
 * refusal returns before txtState is cleared, so the previous state text stays on screen.
 */
#include "device/address.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <cmath>

#include "app/send_request.h"
#include "app/text_number.h"
#include "app/window.h"
#include "ui/message_box.h"

void cmdReadAdd_Click(Window& w) {
  w.ui.txtState->clear();
  w.vars.CmdHex.clear();
  SendRequest(w, MakeAddressRead(), SentLamp::kSent);
}

void cmdChangeID_Click(Window& w) {
  const auto oldText = NumberIn(w.ui.txtSetID[0]);
  if (!oldText) {
    ShowMessage(w.MessageParent(), QStringLiteral("你输入的原设备地址格式有误!"));
    return;
  }
  const auto newText = NumberIn(w.ui.txtSetID[1]);
  if (!newText) {
    ShowMessage(w.MessageParent(), QStringLiteral("你输入的目标设备地址格式有误!"));
    return;
  }
  w.vars.CmdHex.clear();
  // Flooring turns "12.7" into 12 and "0.9" into 0, which the check below refuses.
  const double oldAddress = std::floor(*oldText);
  const double newAddress = std::floor(*newText);
  // An old address above 255 fits no station byte; it is refused with the
  // lower-bound message before the new address is looked at.
  if (oldAddress < 1 || newAddress < 1 || oldAddress > 255) {
    ShowMessage(w.MessageParent(), QStringLiteral("请指定正确的设备地址，正确值范围为1-249"));
    return;
  }
  // The new address has a tighter bound than the old one: an old address of 250 passes, a new one
  // of 250 is refused.
  if (newAddress > 249) {
    ShowMessage(w.MessageParent(), QStringLiteral("请指定正确的设备地址，正确值范围为1-249!"));
    return;
  }
  w.ui.txtState->clear();
  // Both casts fit a byte because the checks above hold each address to 1-255.
  SendRequest(w,
              MakeAddressChange(static_cast<std::uint8_t>(oldAddress),
                                static_cast<std::uint8_t>(newAddress)),
              SentLamp::kSent);
}
