/*
 * Enters the interface components and their two enumerations in the shared type table, each under
 * the name it is looked up by, in one pass that runs once per process.
 */
#include "platform/ui/UiTypes.h"

#include <mutex>

#include "platform/core/TypeRegistry.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/ControlKeys.h"
#include "platform/ui/Image.h"
#include "platform/ui/PressBinding.h"
#include "platform/ui/RectPlacement.h"
#include "platform/ui/Text.h"

namespace platform {

void registerUiTypes() {
    static std::once_flag once;
    // A second caller on another thread waits here until the table is filled. If the function
    // throws, the flag stays unset and the next call tries again.
    std::call_once(once, [] {
        TypeRegistry& r = TypeRegistry::instance();
        // Numbered row by row from the top, three to a row: MiddleRight is row 1, column 2, so 1 *
        // 3 + 2 = 5.
        r.enumeration<TextAlignment>("TextAlignment", {{"UpperLeft", 0},
                                                       {"UpperCenter", 1},
                                                       {"UpperRight", 2},
                                                       {"MiddleLeft", 3},
                                                       {"MiddleCenter", 4},
                                                       {"MiddleRight", 5},
                                                       {"LowerLeft", 6},
                                                       {"LowerCenter", 7},
                                                       {"LowerRight", 8}});
        r.enumeration<FillMethod>(
            "FillMethod", {{"None", 0}, {"Horizontal", 1}, {"Vertical", 2}, {"Radial360", 3}});
        r.add<Canvas>("Canvas");
        r.add<RectPlacement>("RectPlacement");
        r.add<Text>("Text");
        r.add<Image>("Image");
        r.add<Button>("Button");
        r.add<PressBinding>("PressBinding");
        r.add<ControlKeys>("ControlKeys");
    });
}

}  // namespace platform
