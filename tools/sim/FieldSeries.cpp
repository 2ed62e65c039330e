// Numbered field images and their ParaView collection.
#include "FieldSeries.h"

#include <cstdio>

#include "AtomicFile.h"
#include "FieldExport.h"
#include "VtkXml.h"

// The last four characters are dropped, which assumes vtkPath ends in ".vti": "out/run.vti" gives
// stem "out/run" and folder "out/".
FieldSeries::FieldSeries(const std::string& vtkPath)
    : stem(vtkPath.substr(0, vtkPath.size() - 4))
{
    // Only '/' is taken as a separator.
    const std::size_t slash = stem.rfind('/');
    if (slash != std::string::npos)
        folder = stem.substr(0, slash + 1);
}

bool FieldSeries::Write(const FluidFlow& flow, int framesDone, std::string& error)
{
    char number[16];
    // The number is the count of images written so far, padded to six digits, so the third image
    // is "_000002.vti".
    std::snprintf(number, sizeof number, "_%06zu.vti", images.size());
    const std::string path = stem + number;
    if (!WriteFieldImage(path, flow, error))
        return false;
    // An image is recorded only once its file is written, and by its name relative to the
    // collection's folder, because the .pvd file refers to it from there.
    images.push_back({framesDone, path.substr(folder.size())});

    // The whole collection is rewritten each time. If this fails, the image is still recorded, so
    // the next successful write lists it.
    return WriteFileAtomically(
        CollectionPath(),
        [&](std::FILE* file) {
            BeginVtkFile(file, "Collection");
            std::fputs("  <Collection>\n", file);
            for (const Image& image : images) {
                // The file name is escaped because it sits inside an XML attribute.
                std::fprintf(file, "    <DataSet timestep=\"%d\" group=\"\" part=\"0\" file=\"%s\"/>\n",
                             image.framesDone, XmlEscaped(image.fileName).c_str());
            }
            std::fputs("  </Collection>\n", file);
            EndVtkFile(file);
        },
        error);
}
