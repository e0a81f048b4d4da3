// TF_Rel_Nota_Avulsa_Certificado_Inspecao ("Parâmetros de Impressão do
// Certificado / Guia"): the sanitary certificate or transit permit of one
// outgoing manual invoice, printed on the window's RDprint1 by the layout the
// site configured (KORVA.CONFIG_KORVA.imprime_certificado_inspecao or
// imprime_guia_transito).
//
// The caller names the invoice (its company, SEQUENCIAL_NOTA_SAIDA and
// number) when it creates the window, shows it modally and releases it.
// A click on print or preview:
//   no type chosen                -> information box, nothing else
//   item rows of the invoice      -> none: error box and silent abort, no job
//   geometry (host/GeometriaImpressao) -> Abrir -> layout -> Fechar
// The layout receives a TF_CertificadoInspecao made for the call, filled from
// this window and the invoice, and freed after it. Its item dataset is this
// window's Q_Relatorio; its two print components are this window's RDprint1.
// The lots the layout stamps are committed when the job completed and rolled
// back when the layout raised; the job is closed in either case.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "forms/Impressao.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"
#include "platform/host/CertificadoInspecao.h"
#include "platform/print/RDprint.h"
#include "platform/ui/Controls.h"
#include "platform/ui/NumEdit.h"

namespace nf::certificados {

NF_EXCEPTION_CLASS(ErroCarregandoDll, core::Exception)

// A print export that takes the certificate form.
using TExportacaoCertificado = void (*)(host::TF_CertificadoInspecao**);
// Finds the export of that exact name among the module's print exports that
// take the certificate form; nullptr for any other name. Installed by the
// module's load routine; until then every name is unknown.
using TProcuraExportacao = std::function<TExportacaoCertificado(const std::string&)>;
void SetProcuraExportacao(TProcuraExportacao procura);
// The lookup installed (empty when none is).
const TProcuraExportacao& ProcuraExportacao();

class TF_Rel_Nota_Avulsa_Certificado_Inspecao : public TF_Print_Form {
public:
  TF_Rel_Nota_Avulsa_Certificado_Inspecao(ui::TComponent* owner, int codigoEmpresa, int64_t sequencialNotaSaida,
                                          int64_t notaSaida);
  ~TF_Rel_Nota_Avulsa_Certificado_Inspecao() override;
  std::string className() const override { return "TF_Rel_Nota_Avulsa_Certificado_Inspecao"; }

  host::TcxRadioGroup* rgTipoDocumento;  // 0 "Guia Trânsito", 1 "Certificado Sanitário"
  ui::TEdit* edSerie;
  ui::TEdit* edGrau1;
  ui::TEdit* edGrau2;
  ui::TNumEdit* edVias;
  host::TcxTimeEdit* AdrockDateTimeEdit3;  // seal time
  ui::TEdit* edNumeroLacre;
  ui::TEdit* edtEstabelecimentoOrigem;
  ui::TEdit* edMeioTransporte;
  ui::TEdit* edPlaca;
  ui::TMemo* Memo1;
  ui::TEdit* EdtSif;
  ui::TLabel* LblSIF;
  print::TRDprint* RDprint1;  // Epson, 44 lines, 142 columns, six lines per inch, S17cpp

  db::TQuery Q_Relatorio;
  db::TQuery Q_RelatorioQuelmar;
  db::TQuery Q_Verifica_Imprime_Dados;
  db::TQuery Q_Parametro_Impressao;

  // The edible answer of the invoice's products (1 edible), asked for the
  // permits whose geometry row wants it.
  int layout_comestivel = 0;

  void FormShow(ui::TObject* Sender) override;
  // Both buttons; the preview button previews, the other prints.
  void B_VisualizaClick(ui::TObject* Sender) override;
  // COMESTIVEL of the first product row of the invoice's manual items; no
  // row: error box and silent abort.
  int VerificaProdutoComestivelNaoComestivel();

  int CodigoEmpresa() const { return empresa_; }
  int64_t SequencialNotaSaida() const { return sequencialNota_; }
  int64_t NotaSaida() const { return notaSaida_; }

private:
  void ExecutaImpressaoCertificado();
  void ExecutaImpressaoGuia();
  void Despacha(const char* coluna, const char* mensagem);
  void ChamaLayout(TExportacaoCertificado exportacao);
  void PreencheCertificado(host::TF_CertificadoInspecao& form);
  void AbreItens();

  int empresa_;
  int64_t sequencialNota_;
  int64_t notaSaida_;
  // The item SQL as it stands before a layout runs (a layout may replace it).
  std::string sqlItens_;
};

}  // namespace nf::certificados
