// Stands in for Obrisk in the updater's tests: notes that it was started (and with what) in
// started.txt beside itself, and lingers while a file "linger" lies there, so that the updater has
// something to wait for. It ends on SIGTERM like any program. Asked for --version it answers as
// Obrisk does with the version written in the file "version" beside it, and fails without one.
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>

int main(int argc, char *argv[])
{
    const std::filesystem::path folder = std::filesystem::canonical("/proc/self/exe").parent_path();
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::ifstream file(folder / "version");
        std::string version;
        if (!std::getline(file, version))
            return 1;
        std::cout << "Obrisk " << version << '\n';
        return 0;
    }
    {
        std::ofstream started(folder / "started.txt", std::ios::app);
        started << "started";
        for (int i = 1; i < argc; ++i)
            started << ' ' << argv[i];
        started << '\n';
    }
    for (int i = 0; i < 600 && std::filesystem::exists(folder / "linger"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return 0;
}
