/*
 * Supplies the default settings text as bytes, ready to be stored as a file. The text is a single
 * compile-time constant joined from adjacent literals, so a line that lost its \n would run on
 * into the next setting. Nothing is parsed or formatted on the way out: a default or a note
 * changes only in the text, and every call gives the same bytes.
 */
#include "content/settings_file.h"

#include <string_view>

namespace {

// The reader takes any setting name followed by "=" as that setting, wherever it stands,
// and the first one in the file wins. So the notes never name a setting and hold no "=".
constexpr std::string_view SettingsText =
    "; Settings of the demo, read once at start-up.\n"
    "; Each line holds a name, an equals sign and a value; text after a semicolon is a note.\n"
    "; Yes or no values are True or False; numbers are written without a sign.\n"
    "\n"
    "Width = 1024                ; window size across, in pixels\n"
    "Height = 768                ; window size down, in pixels\n"
    "Bpp = 32                    ; colour bits per pixel (32 also gives a 24-bit depth buffer)\n"
    "Refresh = 85                ; screen updates per second (Hz) asked of a full-screen mode\n"
    "StartupFullscreen = False   ; True switches the display to a full-screen mode at start\n"
    "MouseSensibility = 0.1      ; degrees of turn per pixel of mouse motion\n"
    "InvertMouse = True          ; True turns the vertical mouse axis upside down\n"
    "DemoMode = True             ; True follows the recorded camera tour in path.pth\n"
    "ShowFPS = True              ; frame-rate counter\n"
    "ShowInfo = False            ; OpenGL extension report on screen\n"
    "ShowLights = False          ; True draws a glow sprite for every light, not just the first\n"
    "Coronas = True              ; halos round the lamps\n"
    "PlayMusic = True            ; background music from Raza.mod\n"
    "Brightness = 1.0            ; how bright the picture is shown, 0.5 to 3.0 (minus and equals change it)\n"
    "VSync = True                ; each frame waits for the display to be ready for it\n"
    "Lighting = auto             ; auto, glsl, glsl_full, fragment_shader, register_combiners or texture_env\n"
    "Shadows = soft              ; off, hard or soft (four taps a light); only glsl_full draws them\n";

}  // namespace

// The braces select the vector's iterator-range constructor, because a string_view iterator does
// not convert to uint8_t and so cannot be a list element. The view's length leaves out the
// literal's closing zero, so the last byte is the newline after the Shadows line.
std::vector<uint8_t> makeSettingsFile() { return {SettingsText.begin(), SettingsText.end()}; }
