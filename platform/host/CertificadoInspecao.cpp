// The host's certificate forms: their components with the design names,
// captions and default texts that the print routines rely on.
#include "platform/host/CertificadoInspecao.h"

#include "platform/core/Format.h"
#include "platform/core/Text.h"

namespace host {

namespace {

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

  DBGrid2 = ui::Place<ui::TDBGrid>(*this, this, "DBGrid2");
  DBGrid2->MultiSelect = true;
  DBGrid2->SetDataSource(DS_Pedidos);
  AdrockRadioGroup1 = ui::Place<TcxRadioGroup>(*this, this, "AdrockRadioGroup1");
  TipoDocumento(AdrockRadioGroup1);
  edSerie = ui::Place<ui::TEdit>(*this, this, "edSerie");
  edSerie->SetText("0");
  edGrau1 = ui::Place<ui::TEdit>(*this, this, "edGrau1");
  edGrau1->SetText("0");
  edGrau2 = ui::Place<ui::TEdit>(*this, this, "edGrau2");
  edGrau2->SetText("GRAUS");
  edVias = ui::Place<ui::TNumEdit>(*this, this, "edVias");
  edVias->SetDecimals(0);
  edCertificado = ui::Place<ui::TNumEdit>(*this, this, "edCertificado");
  edCertificado->SetDecimals(0);
  edit_notas = ui::Place<ui::TEdit>(*this, this, "edit_notas");
  edit_consignatario = ui::Place<ui::TEdit>(*this, this, "edit_consignatario");
  edit_destino = ui::Place<ui::TEdit>(*this, this, "edit_destino");
  edit_endereco = ui::Place<ui::TEdit>(*this, this, "edit_endereco");
  edit_embarcador = ui::Place<ui::TEdit>(*this, this, "edit_embarcador");
  edit_remetente = ui::Place<ui::TEdit>(*this, this, "edit_remetente");
  edit_data_emissao = ui::Place<TcxDateEdit>(*this, this, "edit_data_emissao");
  AdrockDateTimeEdit3 = ui::Place<TcxTimeEdit>(*this, this, "AdrockDateTimeEdit3");
  CheckBox1 = ui::Place<ui::TCheckBox>(*this, this, "CheckBox1");
  CheckBox1->SetCaption("Imprime Data de Validade");
  CheckBox1->SetChecked(true);
  CheckBox2 = ui::Place<ui::TCheckBox>(*this, this, "CheckBox2");
  CheckBox2->SetCaption("Com Desdobramento de Transferência");
  edtPontoEmbarque = ui::Place<ui::TEdit>(*this, this, "edtPontoEmbarque");
  edtMarca = ui::Place<ui::TEdit>(*this, this, "edtMarca");
  edtEstabelecimentoOrigem = ui::Place<ui::TEdit>(*this, this, "edtEstabelecimentoOrigem");
  edtRemetente = ui::Place<ui::TEdit>(*this, this, "edtRemetente");
  edtEmbarcador = ui::Place<ui::TEdit>(*this, this, "edtEmbarcador");
  EdtSIF = ui::Place<ui::TEdit>(*this, this, "EdtSIF");
  DBMemo1 = ui::Place<ui::TDBMemo>(*this, this, "DBMemo1");
  DBMemo1->SetDataSource(DS_Pedidos);
  DBMemo1->SetDataField("OBSERVACAO_CERTIFICADO");
  Memo1 = ui::Place<ui::TMemo>(*this, this, "Memo1");
  edObsGeral = ui::Place<ui::TEdit>(*this, this, "edObsGeral");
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
  AdrockRadioGroup1 = ui::Place<TcxRadioGroup>(*this, this, "AdrockRadioGroup1");
  TipoDocumento(AdrockRadioGroup1);
  Edit1 = ui::Place<ui::TEdit>(*this, this, "Edit1");
  Edit2 = ui::Place<ui::TEdit>(*this, this, "Edit2");
  Edit3 = ui::Place<ui::TEdit>(*this, this, "Edit3");
  Edit3->SetText("PLACA: ");
  Edit4 = ui::Place<ui::TEdit>(*this, this, "Edit4");
  Edit5 = ui::Place<ui::TEdit>(*this, this, "Edit5");
  Edit5->SetText("00:00:00");
  Edit6 = ui::Place<ui::TEdit>(*this, this, "Edit6");
  Edit7 = ui::Place<ui::TEdit>(*this, this, "Edit7");
  Edit7->SetText("03");
  Edit8 = ui::Place<ui::TEdit>(*this, this, "Edit8");
  Edit9 = ui::Place<ui::TEdit>(*this, this, "Edit9");
  Edit9->SetText("1");
  Edit10 = ui::Place<ui::TEdit>(*this, this, "Edit10");
  Edit10->SetText("0");
  Edit11 = ui::Place<ui::TEdit>(*this, this, "Edit11");
  Edit11->SetText("GRAUS");
  Edit12 = ui::Place<ui::TEdit>(*this, this, "Edit12");
  Edit13 = ui::Place<ui::TEdit>(*this, this, "Edit13");
  Edit14 = ui::Place<ui::TEdit>(*this, this, "Edit14");
  Edit15 = ui::Place<ui::TEdit>(*this, this, "Edit15");
  Memo1 = ui::Place<ui::TMemo>(*this, this, "Memo1");
}

TF_CertificadoInspecaoAvulsa::~TF_CertificadoInspecaoAvulsa() = default;

}  // namespace host
