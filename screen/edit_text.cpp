// The one-line text entry screen: a prompt and the text typed so far, no cursor, no cancel.
#include "screen/edit_text.h"

#include "screen/screen.h"

void EditText(int16_t x, int16_t y, ShortText* text, ShortText prompt) {
  uint8_t key;
  do {
    ClearDevice();
    SetColor(kBlue);
    OutTextXY(Wrap16(x - 150), y, prompt);
    OutTextXY(Wrap16(x + 50), y, *text);
    key = WaitKey();
    if (key == kKeyBackspace) {
      if (text->length > 0) --text->length;
    } else if (key != kKeyEnter) {
      // Kept on purpose: Escape, Tab, Ctrl codes and both halves of an extended key are typed in.
      AppendChar(text, key);
    }
  } while (key != kKeyEnter);
}
