// tolvex: the demo; `tolvex --play` plays given scripts (play_mode.h).
#include "app/play_mode.h"
#include "app/startup.h"

#include <string_view>

int main(int argc, char** argv)
{
    if (argc >= 2 && std::string_view(argv[1]) == "--play") return RunPlayMode(argc, argv);
    return RunDemo();
}
