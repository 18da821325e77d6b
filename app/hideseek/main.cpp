/*
 * Runs a headless room from the command line; the exit code is 2 for arguments that don't parse, 0
 * for help, otherwise whatever the room's Run returns.
 */
#include <iostream>
#include <string>
#include <vector>

#include "app/HeadlessRoom.h"
#include "app/HeadlessRoomOptions.h"

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    hs::HeadlessRoomOptions options;
    std::string error;
    // Checked before help, so a bad argument prints the usage to standard error, not standard
    // output.
    if (!hs::HeadlessRoomOptions::Parse(arguments, options, error)) {
        std::cerr << "hideseek: " << error << "\n\n" << hs::HeadlessRoomOptions::Usage();
        return 2;
    }
    if (options.help) {
        std::cout << hs::HeadlessRoomOptions::Usage();
        return 0;
    }
    return hs::HeadlessRoom(options, std::cout).Run();
}
