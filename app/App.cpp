#include "app/App.h"

#include <cstdio>

namespace game {

int runApp(int, char**) {
    std::puts("moto-pursuit");
    return 0;
}

}  // namespace game
