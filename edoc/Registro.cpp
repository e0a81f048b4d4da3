// The manager unit's registration at module load: the shared routines'
// view of the live manager form. While no manager form exists, every call
// answers as the placeholder does (the step is not available).
#include "edoc/Registro.h"

#include "edoc/ManagerEDoc.h"
#include "edoc/eDoc.h"

namespace nf::edoc {

namespace {

class GerenciadorAtivo : public IManagerEDoc {
public:
  std::string Caption() const override { return F_eDoc ? F_eDoc->Caption() : Falta().Caption(); }
  core::Variant EmpresaDocumentoCorrente() const override {
    return F_eDoc ? F_eDoc->EmpresaDocumentoCorrente() : Falta().EmpresaDocumentoCorrente();
  }
  TRetornoManager converterSituacaoManager(const std::string& linha, double id) override {
    return F_eDoc ? F_eDoc->converterSituacaoManager(linha, id) : Falta().converterSituacaoManager(linha, id);
  }
  std::vector<double> CTesMarcados() const override {
    return F_eDoc ? Marcados(*F_eDoc->cxGridDBTCTeAvulso) : Falta().CTesMarcados();
  }
  std::vector<double> ViagensMarcadas() const override {
    return F_eDoc ? Marcados(*F_eDoc->cxGridDBTViagem) : Falta().ViagensMarcadas();
  }
  void exibirLog(const std::string& texto, ui::TColor cor) override {
    if (F_eDoc)
      F_eDoc->exibirLog(texto, cor);
    else
      Falta().exibirLog(texto, cor);
  }

private:
  static IManagerEDoc& Falta() { return ManagerEDocIndisponivel(); }
  // ID_CTE of the rows whose check column shows "1", in grid order.
  static std::vector<double> Marcados(ui::TcxGridDBTableView& visao) {
    std::vector<double> ids;
    ui::TcxGridColumn* sel = visao.GetColumnByFieldName("SEL");
    int linhas = visao.ViewRowCount();
    for (int i = 0; i < linhas; ++i)
      if (visao.DisplayText(i, *sel) == "1") ids.push_back(visao.Data()->Value(visao.RecordOfRow(i), "ID_CTE").AsFloat());
    return ids;
  }
};

}  // namespace

void RegistraGerenciador() { RegistraManagerEDoc(std::make_shared<GerenciadorAtivo>()); }

}  // namespace nf::edoc
