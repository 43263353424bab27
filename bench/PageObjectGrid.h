// The page-object benchmarks' generated page: 10 000 path objects, a
// 100 x 100 grid of 1.8 mm squares from (5, 40) mm in steps of 2 mm (IDs
// 100000 up), on the built text page, written once into the run's folder.
#pragma once

#include <filesystem>
#include <string>

#include <QPoint>
#include <QPointF>

#include "bench/WindowBench.h"
#include "docview/CQD_PageView.h"
#include "tests/support/TextPackageFixture.h"

namespace windowbench {

inline std::filesystem::path PageObjectGridPackage() {
    return RunFile("objects.ofd", [] {
        XK::test::TextPackageExtras extras;
        for (int i = 0; i < 10000; ++i) {
            const float x = 5.0f + (i % 100) * 2.0f;
            const float y = 40.0f + (i / 100) * 2.0f;
            extras.objects += "<ofd:PathObject ID=\"" + std::to_string(100000 + i) + "\" Boundary=\"" +
                              std::to_string(x) + " " + std::to_string(y) +
                              " 1.8 1.8\" Fill=\"true\"><ofd:FillColor Value=\"200 40 40\"/>"
                              "<ofd:AbbreviatedData>M 0 0 L 1.8 0 L 1.8 1.8 C</ofd:AbbreviatedData></ofd:PathObject>";
        }
        return XK::test::MakeTextPackage({{"grid"}}, extras);
    });
}

// The device point over the middle of grid cell i.
inline QPoint PageObjectGridCell(CQD_PageView* page, int i) {
    const QPointF p = page->PagePointToDevice(5.9f + (i % 100) * 2.0f, 40.9f + (i / 100) * 2.0f);
    return p.toPoint();
}

}  // namespace windowbench
