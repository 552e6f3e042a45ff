// Writes the arguments after the first to the file the first names (relative to the working
// folder), each followed by a NUL byte, whole or not at all: written as "<name>.part", then renamed.
#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc < 2)
        return 2;
    const std::string path = argv[1];
    const std::string part = path + ".part";
    std::FILE* file = std::fopen(part.c_str(), "wb");
    if (!file)
        return 1;
    for (int i = 2; i < argc; ++i) {
        std::fputs(argv[i], file);
        std::fputc('\0', file);
    }
    if (std::fclose(file) != 0)
        return 1;
    return std::rename(part.c_str(), path.c_str()) == 0 ? 0 : 1;
}
