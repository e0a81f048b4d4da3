// PDF merge on qpdf.
#include "platform/office/PdfMerge.h"

#include <memory>

// No PointerHolder in this code: qpdf 11 gives std::shared_ptr throughout.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include "platform/office/Files.h"

namespace office {

void MergePdf(const std::vector<std::string>& inputs, const std::string& output) {
  const std::string prefix = "Não foi possível mesclar os arquivos PDF: ";
  if (inputs.empty()) throw EOfficeError(prefix + "nenhum arquivo informado");
  try {
    QPDF out;
    out.emptyPDF();
    QPDFPageDocumentHelper outPages(out);
    // The sources must live until the output is written: the copied pages
    // still refer to their objects.
    std::vector<std::unique_ptr<QPDF>> sources;
    for (const auto& in : inputs) {
      auto src = std::make_unique<QPDF>();
      src->processFile(in.c_str());
      for (auto& page : QPDFPageDocumentHelper(*src).getAllPages()) outPages.addPage(page, false);
      sources.push_back(std::move(src));
    }
    QPDFWriter w(out, output.c_str());
    w.write();
  } catch (const EOfficeError&) {
    throw;
  } catch (const std::exception& e) {
    throw EOfficeError(prefix + e.what());
  }
}

int PdfPageCount(const std::string& path) {
  try {
    QPDF q;
    q.processFile(path.c_str());
    return static_cast<int>(QPDFPageDocumentHelper(q).getAllPages().size());
  } catch (const std::exception& e) {
    throw EOfficeError("Não foi possível ler o arquivo PDF " + path + ": " + e.what());
  }
}

}  // namespace office
