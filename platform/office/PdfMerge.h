// PDF files: merging several into one (qpdf) and counting pages.
#pragma once
#pragma GCC visibility push(default)  // the platform's public API: exported
#include <string>
#include <vector>

namespace office {

// Writes `output` with every page of the inputs, in list order. Raises
// EOfficeError "Não foi possível mesclar os arquivos PDF: <reason>" when an
// input cannot be read or the output written; an empty list is refused the
// same way. The output is replaced when it exists.
void MergePdf(const std::vector<std::string>& inputs, const std::string& output);
// Pages of a PDF file; raises EOfficeError when it cannot be read.
int PdfPageCount(const std::string& path);

}  // namespace office
#pragma GCC visibility pop
