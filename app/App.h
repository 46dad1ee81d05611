#pragma once

namespace game {

/// The whole program behind main(): flags, the engine, and window or headless play.
int runApp(int argc, char** argv);

}  // namespace game
