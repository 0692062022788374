// Stands in for Obrisk in the updater's tests: notes that it was started (and with what) in
// started.txt beside itself, and lingers while a file "linger" lies there, so that the updater has
// something to wait for. It ends on SIGTERM like any program.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

int main(int argc, char *argv[])
{
    const std::filesystem::path folder = std::filesystem::canonical("/proc/self/exe").parent_path();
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
