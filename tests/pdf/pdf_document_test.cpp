/*
 * Builds a PDF of 200 page and stream pairs in memory and checks it with different worker counts.
 * Both tests go through write_document, which leaves the bytes in the caller's sink and the result
 * of finish in ok and err. One test wants a sound structure and identical bytes for 0, 1 and 3
 * workers; the other fills the sink midway and wants a single error.
 */
#include "pdf/pdf_document.h"

#include <gtest/gtest.h>

#include <string>

#include "support/memory_host.h"
#include "support/pdf_structure.h"

namespace vellix {
namespace {

// A document of fixed objects written last and many ordered streams, as a
// listing writes them.
std::string write_document(unsigned workers, testing::StringSink* sink,
                           bool* ok, std::string* err) {
  PdfOutput out(*sink);
  PdfDocument doc(out, 3, 1, workers);
  for (int i = 0; i < 200; ++i) {
    const uint32_t page = doc.next_number();
    doc.object(
        page, "<</Type/Page/Contents " + std::to_string(page + 1) + " 0 R>>\n");
    // Each text is longer than the last, so the streams differ in the work they need.
    std::string text;
    for (int k = 0; k <= i; ++k) text += "line " + std::to_string(k) + " ";
    doc.stream_object(page + 1, "", text);
  }
  doc.stream_object(3, "/Length1 3", "abc");
  doc.begin_object(2);
  doc.write("<</Type/Pages/Count 200>>\n");
  doc.end_object();
  doc.object(1, "<</Type/Catalog/Pages 2 0 R>>\n");
  *ok = doc.finish(1, 1, err);
  return sink->bytes;
}

TEST(PdfDocumentTest, TableFindsEveryObjectWhateverTheThreads) {
  std::string first;
  for (unsigned workers : {0u, 1u, 3u}) {
    testing::StringSink sink;
    bool ok = false;
    std::string err;
    const std::string pdf = write_document(workers, &sink, &ok, &err);
    EXPECT_TRUE(ok) << err;
    std::string why;
    EXPECT_TRUE(testing::check_pdf_structure(pdf, &why))
        << workers << ": " << why;
    // 404 is objects 1 to 3, the 200 pairs, and entry 0.
    EXPECT_NE(pdf.find("trailer\n<</Size 404/Root 1 0 R"), std::string::npos);
    // The run with 0 workers sets the bytes the others must match.
    if (first.empty()) first = pdf;
    EXPECT_EQ(pdf, first) << workers << " workers";
  }
}

TEST(PdfDocumentTest, AFailedWriteIsReportedOnceAndStopsTheRest) {
  for (unsigned workers : {0u, 3u}) {
    testing::StringSink sink;
    // Too small for any run: the 200 page objects alone take at least 30 bytes each, 6000 in all.
    sink.capacity = 5000;
    bool ok = true;
    std::string err;
    write_document(workers, &sink, &ok, &err);
    EXPECT_FALSE(ok);
    EXPECT_EQ(err, "No space left on device");
    // Writes after the failure were not tried.
    EXPECT_LE(sink.bytes.size(), 5000u);
    EXPECT_LE(sink.writes, 3);
  }
}

}  // namespace
}  // namespace vellix
