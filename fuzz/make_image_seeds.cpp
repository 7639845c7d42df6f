// Writes the seed images of the image loader fuzzer: tiny files of every
// format and channel layout that the loader tells apart.
//   make_image_seeds OUTPUT_FOLDER
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

namespace {

constexpr int SIDE_PX = 2;
constexpr int JPEG_QUALITY = 50;

// One file to write: the matrix type its image is created with, and the encoder settings as flag
// and value pairs, where an empty list leaves the encoder's defaults.
struct Seed {
    const char* file_name;
    int type;  // CV_8UC1, CV_8UC3, CV_8UC4, CV_16UC3
    std::vector<int> params;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    // The folder must already exist, since opening an ofstream creates a file but no directories.
    const std::filesystem::path folder = argv[1];
    const Seed seeds[] = {
        {"colour.png", CV_8UC3, {cv::IMWRITE_PNG_COMPRESSION, 9}},
        {"alpha.png", CV_8UC4, {cv::IMWRITE_PNG_COMPRESSION, 9}},
        {"grey.png", CV_8UC1, {cv::IMWRITE_PNG_COMPRESSION, 9}},
        {"deep.png", CV_16UC3, {cv::IMWRITE_PNG_COMPRESSION, 9}},
        {"colour.jpg", CV_8UC3, {cv::IMWRITE_JPEG_QUALITY, JPEG_QUALITY}},
        {"grey.jpg", CV_8UC1, {cv::IMWRITE_JPEG_QUALITY, JPEG_QUALITY}},
        {"colour.bmp", CV_8UC3, {}},
        {"alpha.bmp", CV_8UC4, {}},
        {"grey.bmp", CV_8UC1, {}},
    };
    for (const Seed& seed : seeds) {
        cv::Mat image(SIDE_PX, SIDE_PX, seed.type);
        // The upper bound is exclusive, so values run from 0 to 254, in the 16-bit image too.
        cv::randu(image, 0, 255);
        std::vector<unsigned char> bytes;
        // The extension, dot included, selects the encoder: "grey.jpg" passes ".jpg".
        if (!cv::imencode(std::filesystem::path(seed.file_name).extension().string(), image, bytes,
                          seed.params)) {
            // The first failure ends the run with status 1; seeds written before it stay in the
            // folder.
            std::fprintf(stderr, "cannot encode %s\n", seed.file_name);
            return 1;
        }
        // The temporary stream closes at the end of the statement, which flushes the file before
        // the next seed.
        std::ofstream(folder / seed.file_name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }
    return 0;
}
