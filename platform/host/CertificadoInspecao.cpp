// The host's certificate forms: their components with the design names,
// captions and default texts that the print routines rely on.
#include "platform/host/CertificadoInspecao.h"

#include <type_traits>

#include "platform/core/Format.h"
#include "platform/core/Text.h"

namespace host {

namespace {

template <class T>
T* Make(ui::TForm* form, const std::string& name, const std::string& text = "") {
  T* c = ui::Create<T>(form);
  c->Name = name;
  c->SetParent(form);
  if constexpr (std::is_base_of_v<ui::TCustomEdit, T>) {
    if (!text.empty()) c->SetText(text);
  } else {
    if (!text.empty()) c->SetCaption(text);
  }
  return c;
}

std::unique_ptr<db::TQuery> MakeQuery(const std::string& name) {
  auto q = std::make_unique<db::TQuery>();
  q->Name = name;
  q->SetDatabaseName("Data_Base");
  return q;
}

print::TRDprint* MakePrinter(ui::TForm* form, const std::string& name, int lines, int columns,
                             print::TFonteTamanho font) {
  auto* p = ui::Create<print::TRDprint>(form);
  p->Name = name;
  p->TamanhoQteLinhas = lines;
  p->TamanhoQteColunas = columns;
  p->TamanhoQteLPP = print::Seis;
  p->FonteTamanhoPadrao = font;
  return p;
}

void TipoDocumento(TcxRadioGroup* g) {
  g->Items.Add("Guia de Trânsito");
  g->Items.Add("Certificado Sanitário");
  g->Items.Add("Certificado Adicional");
  g->SetItemIndex(1);
}

}  // namespace

core::TDateTime TcxTimeEdit::Time() const {
  std::string t = core::Trim(Text());
  if (t.empty()) return 0;
  auto parts = core::SplitString(t, ":");
  if (parts.size() < 2 || parts.size() > 3) return 0;
  int h = 0, m = 0, s = 0;
  if (!core::TryStrToInt(parts[0], h) || !core::TryStrToInt(parts[1], m)) return 0;
  if (parts.size() == 3 && !core::TryStrToInt(parts[2], s)) return 0;
  core::TDateTime out = 0;
  if (!core::TryEncodeTime(h, m, s, 0, out)) return 0;
  return out;
}

void TcxTimeEdit::SetTime(core::TDateTime t) { SetText(core::FormatDateTime("hh:nn", core::TimeOf(t))); }

TF_CertificadoInspecao::TF_CertificadoInspecao(ui::TComponent* owner) : ui::TForm(owner) {
  Name = "F_CertificadoInspecao";
  SetCaption("Certificado de Inspeção");

  RDprint1 = MakePrinter(this, "RDprint1", 44, 136, print::S17cpp);
  RDprint2 = MakePrinter(this, "RDprint2", 50, 92, print::S10cpp);

  relatorio_ = MakeQuery("Q_RelatorioFrig");
  empresa_ = MakeQuery("Q_Empresa");
  imprimeDados_ = MakeQuery("Q_Verifica_Imprime_Dados");
  sif_ = MakeQuery("Q_SIF");
  pedidos_ = MakeQuery("Q_Pedidos");
  Q_RelatorioFrig = relatorio_.get();
  Q_Empresa = empresa_.get();
  Q_Verifica_Imprime_Dados = imprimeDados_.get();
  Q_SIF = sif_.get();
  Q_Pedidos = pedidos_.get();
  dsPedidos_ = std::make_unique<db::TDataSource>(Q_Pedidos);
  dsPedidos_->Name = "DS_Pedidos";
  DS_Pedidos = dsPedidos_.get();

  DBGrid2 = Make<ui::TDBGrid>(this, "DBGrid2");
  DBGrid2->MultiSelect = true;
  DBGrid2->SetDataSource(DS_Pedidos);
  AdrockRadioGroup1 = Make<TcxRadioGroup>(this, "AdrockRadioGroup1");
  TipoDocumento(AdrockRadioGroup1);
  edSerie = Make<ui::TEdit>(this, "edSerie", "0");
  edGrau1 = Make<ui::TEdit>(this, "edGrau1", "0");
  edGrau2 = Make<ui::TEdit>(this, "edGrau2", "GRAUS");
  edVias = Make<ui::TNumEdit>(this, "edVias");
  edVias->SetDecimals(0);
  edCertificado = Make<ui::TNumEdit>(this, "edCertificado");
  edCertificado->SetDecimals(0);
  edit_notas = Make<ui::TEdit>(this, "edit_notas");
  edit_consignatario = Make<ui::TEdit>(this, "edit_consignatario");
  edit_destino = Make<ui::TEdit>(this, "edit_destino");
  edit_endereco = Make<ui::TEdit>(this, "edit_endereco");
  edit_embarcador = Make<ui::TEdit>(this, "edit_embarcador");
  edit_remetente = Make<ui::TEdit>(this, "edit_remetente");
  edit_data_emissao = Make<TcxDateEdit>(this, "edit_data_emissao");
  AdrockDateTimeEdit3 = Make<TcxTimeEdit>(this, "AdrockDateTimeEdit3");
  CheckBox1 = Make<ui::TCheckBox>(this, "CheckBox1", "Imprime Data de Validade");
  CheckBox1->SetChecked(true);
  CheckBox2 = Make<ui::TCheckBox>(this, "CheckBox2", "Com Desdobramento de Transferência");
  edtPontoEmbarque = Make<ui::TEdit>(this, "edtPontoEmbarque");
  edtMarca = Make<ui::TEdit>(this, "edtMarca");
  edtEstabelecimentoOrigem = Make<ui::TEdit>(this, "edtEstabelecimentoOrigem");
  edtRemetente = Make<ui::TEdit>(this, "edtRemetente");
  edtEmbarcador = Make<ui::TEdit>(this, "edtEmbarcador");
  EdtSIF = Make<ui::TEdit>(this, "EdtSIF");
  DBMemo1 = Make<ui::TDBMemo>(this, "DBMemo1");
  DBMemo1->SetDataSource(DS_Pedidos);
  DBMemo1->SetDataField("OBSERVACAO_CERTIFICADO");
  Memo1 = Make<ui::TMemo>(this, "Memo1");
  edObsGeral = Make<ui::TEdit>(this, "edObsGeral");
  edObsGeral->CharCase = ui::TEditCharCase::ecUpperCase;
}

TF_CertificadoInspecao::~TF_CertificadoInspecao() {
  // Controls bound to the data source go before it; the datasets after both.
  if (DBGrid2) DBGrid2->SetDataSource(nullptr);
  if (DBMemo1) DBMemo1->SetDataSource(nullptr);
  dsPedidos_.reset();
}

TF_CertificadoInspecaoAvulsa::TF_CertificadoInspecaoAvulsa(ui::TComponent* owner) : ui::TForm(owner) {
  Name = "F_CertificadoInspecaoAvulsa";
  SetCaption("Certificado Inspeção Avulsa");
  RDprint1 = MakePrinter(this, "RDprint1", 44, 136, print::S17cpp);
  avulsa_ = MakeQuery("Q_Certificado_Avulsa");
  empresa_ = MakeQuery("Q_Empresa");
  Q_Certificado_Avulsa = avulsa_.get();
  Q_Empresa = empresa_.get();
  AdrockRadioGroup1 = Make<TcxRadioGroup>(this, "AdrockRadioGroup1");
  TipoDocumento(AdrockRadioGroup1);
  Edit1 = Make<ui::TEdit>(this, "Edit1");
  Edit2 = Make<ui::TEdit>(this, "Edit2");
  Edit3 = Make<ui::TEdit>(this, "Edit3", "PLACA: ");
  Edit4 = Make<ui::TEdit>(this, "Edit4");
  Edit5 = Make<ui::TEdit>(this, "Edit5", "00:00:00");
  Edit6 = Make<ui::TEdit>(this, "Edit6");
  Edit7 = Make<ui::TEdit>(this, "Edit7", "03");
  Edit8 = Make<ui::TEdit>(this, "Edit8");
  Edit9 = Make<ui::TEdit>(this, "Edit9", "1");
  Edit10 = Make<ui::TEdit>(this, "Edit10", "0");
  Edit11 = Make<ui::TEdit>(this, "Edit11", "GRAUS");
  Edit12 = Make<ui::TEdit>(this, "Edit12");
  Edit13 = Make<ui::TEdit>(this, "Edit13");
  Edit14 = Make<ui::TEdit>(this, "Edit14");
  Edit15 = Make<ui::TEdit>(this, "Edit15");
  Memo1 = Make<ui::TMemo>(this, "Memo1");
}

TF_CertificadoInspecaoAvulsa::~TF_CertificadoInspecaoAvulsa() = default;

}  // namespace host
