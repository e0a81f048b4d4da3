// The host's certificate forms, TF_CertificadoInspecao and
// TF_CertificadoInspecaoAvulsa: one declaration that hosts and the module
// share. A host creates a form (ui::Create<T>(owner) or
// Application()->CreateForm(ref)), opens its datasets, fills its edits and
// fields, opens the print job on RDprint1 or RDprint2, and hands the print
// export the address of its form variable. The module only reads and writes
// the members below; it never creates, frees or re-creates one, and the form
// owns every component and dataset it holds (they live as long as the form).
//
// The module's routines know some members under two names (two generations of
// print routines); each pair is one member, the second name a reference to the
// first: Q_Relatorio / Q_RelatorioFrig (the item dataset), Numero_Documento /
// NumeroDocumento, QtdeDiversos / QuantidadeItens, Primeiro_Consignatario /
// ConsignatarioImpresso, Primeiro_Destino / DestinoImpresso, Soma_Quantidade /
// Total_Formulario_Qtde, Soma_Peso / Total_Formulario_Peso.
#pragma once
#pragma GCC visibility push(default)  // the platform's public API: exported
#include <memory>
#include <string>

#include "platform/core/DateTime.h"
#include "platform/db/DataSet.h"
#include "platform/db/Query.h"
#include "platform/print/RDprint.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DataAware.h"
#include "platform/ui/Form.h"
#include "platform/ui/Grid.h"
#include "platform/ui/NumEdit.h"

namespace host {

// The document-type radio group of the host's grid library.
class TcxRadioGroup : public ui::TRadioGroup {
public:
  explicit TcxRadioGroup(ui::TComponent* owner) : ui::TRadioGroup(owner) {}
  std::string className() const override { return "TcxRadioGroup"; }
};

// A date edit whose Date() is 0 when nothing is typed.
class TcxDateEdit : public ui::TDateEdit {
public:
  explicit TcxDateEdit(ui::TComponent* owner) : ui::TDateEdit(owner) {}
  std::string className() const override { return "TcxDateEdit"; }
};

// A time edit of hours and minutes: Time() is the fraction of a day (0 when
// the text is empty or not a time "hh:nn" / "hh:nn:ss").
class TcxTimeEdit : public ui::TCustomEdit {
public:
  explicit TcxTimeEdit(ui::TComponent* owner) : ui::TCustomEdit(owner) {}
  std::string className() const override { return "TcxTimeEdit"; }
  core::TDateTime Time() const;
  // Shows the time as "hh:nn" (the date part is dropped).
  void SetTime(core::TDateTime t);
};

// The certificate form of the host ("Certificado de Inspeção").
class TF_CertificadoInspecao : public ui::TForm {
public:
  explicit TF_CertificadoInspecao(ui::TComponent* owner);
  ~TF_CertificadoInspecao() override;
  std::string className() const override { return "TF_CertificadoInspecao"; }

  // --- text printing -------------------------------------------------------
  // Epson, 44 lines, 136 columns, six lines per inch, S17cpp.
  print::TRDprint* RDprint1 = nullptr;
  // HP, 50 lines, 92 columns, six lines per inch, S10cpp.
  print::TRDprint* RDprint2 = nullptr;

  // --- datasets (opened and positioned by the host) ---------------------------
  // The item dataset: one row per printed product line.
  db::TQuery* Q_RelatorioFrig = nullptr;
  db::TQuery*& Q_Relatorio = Q_RelatorioFrig;
  db::TQuery* Q_Empresa = nullptr;                 // NOME_EMPRESA, CIDADE
  db::TQuery* Q_Verifica_Imprime_Dados = nullptr;  // IMPRIME_DADOS_CERTIFICADO, SOMA_FRETE_NOTA
  db::TQuery* Q_SIF = nullptr;                     // SIF; routines close and reopen it
  db::TQuery* Q_Pedidos = nullptr;                 // SEQUENCIAL_PEDIDO, OBSERVACAO_CERTIFICADO
  db::TDataSource* DS_Pedidos = nullptr;           // Q_Pedidos, for DBGrid2 and DBMemo1

  // --- controls --------------------------------------------------------------
  ui::TDBGrid* DBGrid2 = nullptr;                  // orders grid, multi-select
  TcxRadioGroup* AdrockRadioGroup1 = nullptr;      // 0 permit, 1 certificate (default), 2 additional
  ui::TEdit* edSerie = nullptr;                    // "0"
  ui::TEdit* edGrau1 = nullptr;                    // "0"
  ui::TEdit* edGrau2 = nullptr;                    // "GRAUS"
  ui::TNumEdit* edVias = nullptr;                  // copies, no decimals
  ui::TNumEdit* edCertificado = nullptr;
  ui::TEdit* edit_notas = nullptr;
  ui::TEdit* edit_consignatario = nullptr;
  ui::TEdit* edit_destino = nullptr;
  ui::TEdit* edit_endereco = nullptr;
  ui::TEdit* edit_embarcador = nullptr;
  ui::TEdit* edit_remetente = nullptr;
  TcxDateEdit* edit_data_emissao = nullptr;        // 0 or less: none given
  TcxTimeEdit* AdrockDateTimeEdit3 = nullptr;      // seal time; 0: none given
  ui::TCheckBox* CheckBox1 = nullptr;              // "Imprime Data de Validade", checked
  ui::TCheckBox* CheckBox2 = nullptr;              // "Com Desdobramento de Transferência"
  ui::TEdit* edtPontoEmbarque = nullptr;
  ui::TEdit* edtMarca = nullptr;
  ui::TEdit* edtEstabelecimentoOrigem = nullptr;
  ui::TEdit* edtRemetente = nullptr;
  ui::TEdit* edtEmbarcador = nullptr;
  ui::TEdit* EdtSIF = nullptr;
  ui::TDBMemo* DBMemo1 = nullptr;                  // Q_Pedidos.OBSERVACAO_CERTIFICADO
  ui::TMemo* Memo1 = nullptr;                      // "Observações Corpo"
  ui::TEdit* edObsGeral = nullptr;                 // "Observação Geral", upper case

  // --- fields the host sets and the routines read or write --------------------
  int Col = 0;
  bool ImprimeDiversos = false;
  bool ChecouDiversos = false;
  std::string Consignatario_Ini, Consignatario_Fim;
  std::string Destino_Ini, Destino_Fim;
  double Total_Quantidade = 0;
  double Total_Peso = 0;
  std::string ConsignatarioImpresso;
  std::string& Primeiro_Consignatario = ConsignatarioImpresso;
  std::string DestinoImpresso;
  std::string& Primeiro_Destino = DestinoImpresso;
  double Total_Formulario_Qtde = 0;
  double& Soma_Quantidade = Total_Formulario_Qtde;
  double Total_Formulario_Peso = 0;
  double& Soma_Peso = Total_Formulario_Peso;
  int NumeroDocumento = 0;
  int& Numero_Documento = NumeroDocumento;
  int QuantidadeItens = 0;
  int& QtdeDiversos = QuantidadeItens;
  int Opcao_Layout = 0;

private:
  std::unique_ptr<db::TQuery> relatorio_, empresa_, imprimeDados_, sif_, pedidos_;
  std::unique_ptr<db::TDataSource> dsPedidos_;
};

// The manual certificate form of the host ("Certificado Inspeção Avulsa").
// Its design texts are one customer firm's fixed data; the host may change
// them.
class TF_CertificadoInspecaoAvulsa : public ui::TForm {
public:
  explicit TF_CertificadoInspecaoAvulsa(ui::TComponent* owner);
  ~TF_CertificadoInspecaoAvulsa() override;
  std::string className() const override { return "TF_CertificadoInspecaoAvulsa"; }

  print::TRDprint* RDprint1 = nullptr;  // Epson, 44 lines, 136 columns, S17cpp
  // DESCRICAO, PESO, VOLUME, NATUREZA per typed product line.
  db::TQuery* Q_Certificado_Avulsa = nullptr;
  db::TQuery* Q_Empresa = nullptr;  // DESCRICAO_CIDADE
  TcxRadioGroup* AdrockRadioGroup1 = nullptr;
  ui::TEdit* Edit1 = nullptr;   // "Marca ou Letreiro"
  ui::TEdit* Edit2 = nullptr;   // "Consignatário"
  ui::TEdit* Edit3 = nullptr;   // "Meio de Transporte" ("PLACA: ")
  ui::TEdit* Edit4 = nullptr;   // "Destino"
  ui::TEdit* Edit5 = nullptr;   // "Hora de Lacração do veículo" ("00:00:00")
  ui::TEdit* Edit6 = nullptr;   // seal number
  ui::TEdit* Edit7 = nullptr;   // "Quantidade de via(s)" ("03")
  ui::TEdit* Edit8 = nullptr;   // "Nota Fiscal Nº"
  ui::TEdit* Edit9 = nullptr;   // "Série" ("1")
  ui::TEdit* Edit10 = nullptr;  // temperature ("0")
  ui::TEdit* Edit11 = nullptr;  // unit ("GRAUS")
  ui::TEdit* Edit12 = nullptr;  // "Ponto de Embarque"
  ui::TEdit* Edit13 = nullptr;  // "Remetente"
  ui::TEdit* Edit14 = nullptr;  // "Estabelecimento de Origem"
  ui::TEdit* Edit15 = nullptr;  // "Embarcador"
  ui::TMemo* Memo1 = nullptr;   // "Observação"

private:
  std::unique_ptr<db::TQuery> avulsa_, empresa_;
};

}  // namespace host
#pragma GCC visibility pop
