#include "app/App.h"

int main(int argc, char** argv) {
    return game::runApp(argc, argv);
}
