// A time series of field images for ParaView: for FILE.vti the images
// FILE_000000.vti, FILE_000001.vti, ... and the collection FILE.pvd that lists
// them, each with its number of frames done as its time. The collection is
// rewritten after every image, so that it always lists the images on disk.
#pragma once

#include <string>
#include <vector>

#include "FluidFlow.h"

class FieldSeries {
public:
    explicit FieldSeries(const std::string& vtkPath);

    // Writes the next image and the collection.
    bool Write(const FluidFlow& flow, int framesDone, std::string& error);

    std::string CollectionPath() const { return stem + ".pvd"; }
    // Frames done at the last image written; 0 before the first.
    int LastFramesDone() const { return images.empty() ? 0 : images.back().framesDone; }

private:
    struct Image {
        int framesDone;
        std::string fileName;  // in the collection's folder
    };

    std::string stem;    // FILE without .vti
    std::string folder;  // of FILE, with its closing '/', or empty
    std::vector<Image> images;
};
