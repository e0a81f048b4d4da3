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

ui::TGroupBox* Grupo(ui::TForm& form, ui::TWinControl* parent, const std::string& name, const std::string& caption,
                     ui::TAlign align) {
  auto* g = ui::Place<ui::TGroupBox>(form, parent, name);
  g->SetCaption(caption);
  g->Align = align;
  return g;
}

// A label for a field, placed before it in its parent: "Lbl" and the
// field's name; a click on the label focuses the field.
template <class T>
T* Rotulado(T* campo, const std::string& caption) {
  ui::TWinControl* parent = campo->Parent();
  auto* rotulo = ui::Place<ui::TLabel>(*campo->Owner(), parent, "Lbl" + campo->Name);
  rotulo->SetCaption(caption);
  rotulo->FocusControl = campo;
  // The label goes before its field in the parent's order.
  campo->SetParent(nullptr);
  campo->SetParent(parent);
  return campo;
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

  // On screen: the orders on top, then three columns of labelled fields
  // (the document, the shipment, the transfer and the notes); the host adds
  // its buttons below.
  DBGrid2 = ui::Place<ui::TDBGrid>(*this, this, "DBGrid2");
  DBGrid2->Align = ui::TAlign::alTop;
  DBGrid2->Height = 120;
  DBGrid2->MultiSelect = true;
  DBGrid2->AddColumn("SEQUENCIAL_PEDIDO", "Pedido", 80);
  DBGrid2->AddColumn("OBSERVACAO_CERTIFICADO", "Observação do certificado", 420);
  DBGrid2->SetDataSource(DS_Pedidos);
  auto* documento = Grupo(*this, this, "GroupDocumento", "Documento", ui::TAlign::alLeft);
  auto* remessa = Grupo(*this, this, "GroupRemessa", "Remessa", ui::TAlign::alLeft);
  auto* transferencia = Grupo(*this, this, "GroupTransferencia", "Transferência e observações", ui::TAlign::alClient);

  AdrockRadioGroup1 = ui::Place<TcxRadioGroup>(*this, documento, "AdrockRadioGroup1");
  AdrockRadioGroup1->SetCaption("Tipo de documento");
  TipoDocumento(AdrockRadioGroup1);
  edCertificado = Rotulado(ui::Place<ui::TNumEdit>(*this, documento, "edCertificado"), "Nº do certificado");
  edCertificado->SetDecimals(0);
  edSerie = Rotulado(ui::Place<ui::TEdit>(*this, documento, "edSerie"), "Série");
  edSerie->SetText("0");
  edVias = Rotulado(ui::Place<ui::TNumEdit>(*this, documento, "edVias"), "Vias");
  edVias->SetDecimals(0);
  edit_data_emissao = Rotulado(ui::Place<TcxDateEdit>(*this, documento, "edit_data_emissao"), "Data de emissão");
  AdrockDateTimeEdit3 = Rotulado(ui::Place<TcxTimeEdit>(*this, documento, "AdrockDateTimeEdit3"), "Hora da lacração");
  edGrau1 = Rotulado(ui::Place<ui::TEdit>(*this, documento, "edGrau1"), "Temperatura");
  edGrau1->SetText("0");
  edGrau2 = Rotulado(ui::Place<ui::TEdit>(*this, documento, "edGrau2"), "Unidade");
  edGrau2->SetText("GRAUS");
  CheckBox1 = ui::Place<ui::TCheckBox>(*this, documento, "CheckBox1");
  CheckBox1->SetCaption("Imprime Data de Validade");
  CheckBox1->SetChecked(true);
  CheckBox2 = ui::Place<ui::TCheckBox>(*this, documento, "CheckBox2");
  CheckBox2->SetCaption("Com Desdobramento de Transferência");

  edit_notas = Rotulado(ui::Place<ui::TEdit>(*this, remessa, "edit_notas"), "Notas fiscais");
  edit_consignatario = Rotulado(ui::Place<ui::TEdit>(*this, remessa, "edit_consignatario"), "Consignatário");
  edit_destino = Rotulado(ui::Place<ui::TEdit>(*this, remessa, "edit_destino"), "Destino");
  edit_endereco = Rotulado(ui::Place<ui::TEdit>(*this, remessa, "edit_endereco"), "Endereço");
  edit_embarcador = Rotulado(ui::Place<ui::TEdit>(*this, remessa, "edit_embarcador"), "Embarcador");
  edit_remetente = Rotulado(ui::Place<ui::TEdit>(*this, remessa, "edit_remetente"), "Remetente");
  EdtSIF = Rotulado(ui::Place<ui::TEdit>(*this, remessa, "EdtSIF"), "SIF");

  edtPontoEmbarque = Rotulado(ui::Place<ui::TEdit>(*this, transferencia, "edtPontoEmbarque"), "Ponto de embarque");
  edtMarca = Rotulado(ui::Place<ui::TEdit>(*this, transferencia, "edtMarca"), "Marca");
  edtEstabelecimentoOrigem =
      Rotulado(ui::Place<ui::TEdit>(*this, transferencia, "edtEstabelecimentoOrigem"), "Estabelecimento de origem");
  edtRemetente = Rotulado(ui::Place<ui::TEdit>(*this, transferencia, "edtRemetente"), "Remetente na transferência");
  edtEmbarcador = Rotulado(ui::Place<ui::TEdit>(*this, transferencia, "edtEmbarcador"), "Embarcador na transferência");
  DBMemo1 = Rotulado(ui::Place<ui::TDBMemo>(*this, transferencia, "DBMemo1"), "Observação do pedido");
  DBMemo1->SetDataSource(DS_Pedidos);
  DBMemo1->SetDataField("OBSERVACAO_CERTIFICADO");
  Memo1 = Rotulado(ui::Place<ui::TMemo>(*this, transferencia, "Memo1"), "Observações do corpo");
  edObsGeral = Rotulado(ui::Place<ui::TEdit>(*this, transferencia, "edObsGeral"), "Observação geral");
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
  Edit1 = Rotulado(ui::Place<ui::TEdit>(*this, this, "Edit1"), "Marca ou Letreiro");
  Edit2 = Rotulado(ui::Place<ui::TEdit>(*this, this, "Edit2"), "Consignatário");
  Edit3 = Rotulado(ui::Place<ui::TEdit>(*this, this, "Edit3"), "Meio de Transporte");
  Edit3->SetText("PLACA: ");
  Edit4 = Rotulado(ui::Place<ui::TEdit>(*this, this, "Edit4"), "Destino");
  Edit5 = Rotulado(ui::Place<ui::TEdit>(*this, this, "Edit5"), "Hora de Lacração do veículo");
  Edit5->SetText("00:00:00");
  Edit6 = Rotulado(ui::Place<ui::TEdit>(*this, this, "Edit6"), "Nº do lacre");
  Edit7 = Rotulado(ui::Place<ui::TEdit>(*this, this, "Edit7"), "Quantidade de via(s)");
  Edit7->SetText("03");
  Edit8 = Rotulado(ui::Place<ui::TEdit>(*this, this, "Edit8"), "Nota Fiscal Nº");
  Edit9 = Rotulado(ui::Place<ui::TEdit>(*this, this, "Edit9"), "Série");
  Edit9->SetText("1");
  Edit10 = Rotulado(ui::Place<ui::TEdit>(*this, this, "Edit10"), "Temperatura");
  Edit10->SetText("0");
  Edit11 = Rotulado(ui::Place<ui::TEdit>(*this, this, "Edit11"), "Unidade");
  Edit11->SetText("GRAUS");
  Edit12 = Rotulado(ui::Place<ui::TEdit>(*this, this, "Edit12"), "Ponto de Embarque");
  Edit13 = Rotulado(ui::Place<ui::TEdit>(*this, this, "Edit13"), "Remetente");
  Edit14 = Rotulado(ui::Place<ui::TEdit>(*this, this, "Edit14"), "Estabelecimento de Origem");
  Edit15 = Rotulado(ui::Place<ui::TEdit>(*this, this, "Edit15"), "Embarcador");
  Memo1 = Rotulado(ui::Place<ui::TMemo>(*this, this, "Memo1"), "Observação");
}

TF_CertificadoInspecaoAvulsa::~TF_CertificadoInspecaoAvulsa() = default;

}  // namespace host
