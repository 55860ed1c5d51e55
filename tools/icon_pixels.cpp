// Build step: turns the icon's PNG sizes into C++ arrays of the pixels Qt
// shows, so that the program has its window icon at start-up without
// decoding a picture (or Qt looking through its image plugins to do it).
//
//   icon_pixels OUTPUT.cpp SIZE=FILE.png...
//
// Each picture is written as premultiplied 0xAARRGGBB words, the form Qt
// keeps a pixmap with alpha in, row by row.
#include <QImage>
#include <QImageReader>
#include <QString>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct Picture {
    int size;
    QImage pixels;
};

bool Read(const std::string& argument, Picture& picture) {
    const std::size_t equals = argument.find('=');
    if (equals == std::string::npos) return false;
    picture.size = std::stoi(argument.substr(0, equals));
    QImageReader reader(QString::fromStdString(argument.substr(equals + 1)), "png");
    const QImage image = reader.read();
    if (image.isNull() || image.width() != picture.size || image.height() != picture.size) {
        std::fprintf(stderr, "icon_pixels: %s: %s\n", argument.c_str(),
                     image.isNull() ? reader.errorString().toStdString().c_str() : "not SIZE by SIZE pixels");
        return false;
    }
    picture.pixels = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: icon_pixels OUTPUT.cpp SIZE=FILE.png...\n");
        return 2;
    }
    std::vector<Picture> pictures(static_cast<std::size_t>(argc - 2));
    for (int i = 2; i < argc; ++i)
        if (!Read(argv[i], pictures[static_cast<std::size_t>(i - 2)])) return 1;

    std::ofstream out(argv[1]);
    out << "// Made by icon_pixels from the icon's PNG sizes; not to be edited.\n"
           "#include \"platform/qt/icon_pixels.h\"\n\n"
           "namespace platform {\nnamespace {\n";
    for (const Picture& picture : pictures) {
        out << "\nconst uint32_t Pixels" << picture.size << "[] = {";
        for (int y = 0; y < picture.size; ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(picture.pixels.constScanLine(y));
            for (int x = 0; x < picture.size; ++x) {
                char word[16];
                std::snprintf(word, sizeof word, "0x%08x,", row[x]);
                out << ((y * picture.size + x) % 8 ? " " : "\n    ") << word;
            }
        }
        out << "\n};\n";
    }
    out << "\n}  // namespace\n\nconst IconPixels WindowIconSizes[] = {\n";
    for (const Picture& picture : pictures)
        out << "    {" << picture.size << ", Pixels" << picture.size << "},\n";
    out << "};\nconst int WindowIconSizeCount = " << pictures.size() << ";\n\n}  // namespace platform\n";
    out.close();
    return out ? 0 : 1;
}
