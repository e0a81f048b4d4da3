/*
 * Shows on screen the fields whose values diverged in the last boleto homologation check, with old
 * and new value side by side. The constructor prepares the query text and builds the bands once;
 * each print call then binds the account and species, reopens the query and runs the report over
 * it. Those two keys are read from the check's own record and not passed in, so the check has to
 * come before the print. The logo is loaded from the report's BeforePrint event.
 */
#include "boletos/RelDivergenciaHomologacao.h"

#include <exception>

#include "boletos/ValidacaoHomologacaoBoleto.h"
#include "runtime/ConsultasLocais.h"
#include "runtime/Library.h"

namespace nf::boletos {

TF_Rel_DivergenciaHomologacao::TF_Rel_DivergenciaHomologacao(ui::TComponent* owner) : TFilter(owner) {
  Name = "F_Rel_DivergenciaHomologacao";
  SetCaption("Divergências Homologação Boleto");

  db::TQuery& q = Q_DivergenciaHomologacaoBoleto;
  consulta::Prepara(q, "Q_DivergenciaHomologacaoBoleto");
  q.SQL.Add("SELECT D.CAMPO_ALTERADO, D.VALOR_ANTIGO, D.VALOR_NOVO, D.SEQUENCIAL_TITULO_RECEBER,");
  q.SQL.Add("       '(' || LPAD(E.CODIGO_EMPRESA, 2, '0') || ')' || E.RAZAO_SOCIAL EMPRESA,");
  q.SQL.Add("       B.CODIGO_BANCO || ' - ' || B.NOME BANCO,");
  q.SQL.Add("       A.CODIGO_AGENCIA || ' - ' || A.NOME AGENCIA,");
  q.SQL.Add("       C.NUMERO_CONTA || '-' || C.DIGITO_CONTA || ' - ' || C.NOME CONTA,");
  q.SQL.Add("       EC.ID_ESPECIE_COBRANCA || ' - ' || EC.DESCRICAO ESPECIE");
  q.SQL.Add("  FROM KORVA_FIN.DIVERGENCIA_HOMOLOGACAO_BOLETO D,");
  q.SQL.Add("       KORVA_FIN.TITULO_RECEBER T,");
  q.SQL.Add("       KORVA_FIS.EMPRESA E,");
  q.SQL.Add("       KORVA_FIN.CONTA_CORRENTE C,");
  q.SQL.Add("       KORVA_FIN.AGENCIA A,");
  q.SQL.Add("       KORVA_FIN.BANCO B,");
  q.SQL.Add("       KORVA_FIN.ESPECIE_COBRANCA EC");
  q.SQL.Add(" WHERE D.SEQUENCIAL_CONTA_CORRENTE = :SEQUENCIAL_CONTA_CORRENTE");
  q.SQL.Add("   AND D.ID_ESPECIE_COBRANCA = :ID_ESPECIE_COBRANCA");
  // The outer joins keep a divergence row even when its receivable, company or bank record is not
  // found. Oracle treats null as empty text in a concatenation, so a missing company prints as
  // "()".
  q.SQL.Add("   AND T.SEQUENCIAL_TITULO_RECEBER(+) = D.SEQUENCIAL_TITULO_RECEBER");
  q.SQL.Add("   AND E.CODIGO_EMPRESA(+) = T.CODIGO_EMPRESA");
  q.SQL.Add("   AND C.SEQUENCIAL_CONTA_CORRENTE(+) = D.SEQUENCIAL_CONTA_CORRENTE");
  q.SQL.Add("   AND A.SEQUENCIAL_AGENCIA(+) = C.SEQUENCIAL_AGENCIA");
  q.SQL.Add("   AND B.CODIGO_BANCO(+) = A.CODIGO_BANCO");
  q.SQL.Add("   AND EC.ID_ESPECIE_COBRANCA(+) = D.ID_ESPECIE_COBRANCA");
  q.SQL.Add(" ORDER BY D.CAMPO_ALTERADO");

  CriaRelatorio();
}

// The report holds a raw pointer to the query and a callback that captures this form. Both are cut
// here, while the members still exist, so later teardown of the report cannot reach them.
TF_Rel_DivergenciaHomologacao::~TF_Rel_DivergenciaHomologacao() {
  ppR_DivergenciaHomologacao->BeforePrint = nullptr;
  ppR_DivergenciaHomologacao->SetDataSet(nullptr);
}

void TF_Rel_DivergenciaHomologacao::CriaRelatorio() {
  using namespace report;
  TReport* r = ppR_DivergenciaHomologacao = ui::Create<TReport>(this);
  r->Name = "ppR_DivergenciaHomologacao";
  r->SetDataSet(&Q_DivergenciaHomologacaoBoleto);
  const double largura = r->Page.ContentWidth();

  // Returns the label so that callers can override these defaults, as the title does with its size
  // and height.
  auto rotulo = [](TBand* b, const std::string& nome, const std::string& texto, double left, double top,
                   uint8_t estilo = 0) {
    auto* l = b->Add<TRLabel>(nome);
    l->Caption = texto;
    l->Left = left;
    l->Top = top;
    l->Height = 16;
    l->Font.Size = 9;
    l->Font.Style = estilo;
    return l;
  };
  auto campo = [](TBand* b, const std::string& nome, const std::string& field, double left, double top,
                  double width) {
    auto* t = b->Add<TRDBText>(nome);
    t->DataField = field;
    t->Left = left;
    t->Top = top;
    t->Width = width;
    t->Height = 16;
    t->Font.Size = 9;
    return t;
  };
  auto linha = [&](TBand* b, const std::string& nome, double top) {
    auto* s = b->Add<TRShape>(nome);
    s->Shape = TShapeType::stHorLine;
    s->Top = top;
    s->Width = largura;
    s->Height = 2;
  };

  TBand* cabecalho = r->AddBand(TBandType::btPageHeader, "ppHeaderBand1", 56);
  ppImageLogo = cabecalho->Add<TRImage>("ppImageLogo");
  ppImageLogo->Width = 120;
  ppImageLogo->Height = 50;
  ppImageLogo->Stretch = true;
  ppLabelTitulo = rotulo(cabecalho, "ppLabelTitulo", "", 0, 14, ui::fsBold);
  ppLabelTitulo->AutoSize = false;
  ppLabelTitulo->AlignToBand = true;
  ppLabelTitulo->Alignment = ui::TAlignment::taCenter;
  ppLabelTitulo->Font.Size = 13;
  ppLabelTitulo->Height = 22;
  // The configuration the divergences belong to: one account and species
  // per check, printed above its rows.
  TBand* configuracao = r->AddBand(TBandType::btGroupHeader, "ppGroupHeaderBand1", 120);
  // The query is bound to one account, so CONTA does not change between rows and the break yields
  // a single group.
  configuracao->GroupField = "CONTA";
  struct Linha { const char* rotulo; const char* campo; };
  const Linha linhas[] = {{"Empresa:", "EMPRESA"}, {"Banco:", "BANCO"}, {"Agência:", "AGENCIA"},
                          {"Conta:", "CONTA"},     {"Espécie:", "ESPECIE"}};
  // Five rows at a step of 17 run from 4 to 72 and leave top at 89; the column titles then sit at
  // 95 and the rule at 112, inside the band's 120.
  double top = 4;
  for (const Linha& l : linhas) {
    rotulo(configuracao, std::string("ppLabel") + l.campo, l.rotulo, 0, top, ui::fsBold);
    campo(configuracao, std::string("ppDB") + l.campo, l.campo, 70, top, largura - 70);
    top += 17;
  }

  // Columns: title, field, left edge, width.
  struct Coluna { const char* titulo; const char* campo; double left, width; };
  // The two value columns share what the field name leaves. With a content width of 748, metade is
  // 250: the old value spans 248 to 494 and the new one 498 to 748, 4 units apart.
  const double metade = (largura - 248) / 2;
  const Coluna colunas[] = {{"Campo Alterado", "CAMPO_ALTERADO", 0, 240},
                            {"Valor Antigo", "VALOR_ANTIGO", 248, metade - 4},
                            {"Valor Novo", "VALOR_NOVO", 248 + metade, metade}};
  for (const Coluna& c : colunas) {
    auto* l = rotulo(configuracao, std::string("ppTitulo") + c.campo, c.titulo, c.left, top + 6, ui::fsBold);
    l->AutoSize = false;
    l->Width = c.width;
  }
  linha(configuracao, "ppLineTitulos", top + 23);

  TBand* detalhe = r->AddBand(TBandType::btDetail, "ppDetailBand1", 18);
  for (const Coluna& c : colunas) {
    // Both branches meet as TRDBText, the base type, so the settings below serve the plain text
    // and the memos alike.
    TRDBText* t = std::string(c.campo) == "CAMPO_ALTERADO" ? detalhe->Add<TRDBText>("ppDBCAMPO_ALTERADO")
                                                           : detalhe->Add<TRDBMemo>(std::string("ppDB") + c.campo);
    t->DataField = c.campo;
    t->Left = c.left;
    t->Top = 1;
    t->Width = c.width;
    t->Height = 16;
    t->Font.Size = 9;
  }

  TBand* rodape = r->AddBand(TBandType::btPageFooter, "ppFooterBand1", 24);
  linha(rodape, "ppLineRodape", 0);
  rotulo(rodape, "ppLabelUsuarioTitulo", "Usuário:", 0, 5, ui::fsBold);
  ppLabelUsuario = rotulo(rodape, "ppLabelUsuario", "", 56, 5);
  rotulo(rodape, "ppLabelEmissao", "Emissão:", largura - 140, 5, ui::fsBold);
  auto* emissao = rodape->Add<TRSysData>("ppSystemVariableEmissao");
  emissao->Data = TSysDataKind::sdDate;
  emissao->Left = largura - 80;
  emissao->Top = 5;
  emissao->Font.Size = 9;

  r->BeforePrint = [this](TReport& s) { ppR_DivergenciaHomologacaoBeforePrint(s); };
}

void TF_Rel_DivergenciaHomologacao::ppR_DivergenciaHomologacaoBeforePrint(report::TReport&) {
  // The flag is set before the attempt, so a failed or empty load is not retried on later prints.
  // A hidden image returns earlier and leaves the flag unset.
  if (logoCarregado_ || !ppImageLogo->Visible) return;
  logoCarregado_ = true;
  try {
    if (auto logo = RetornaLogotipoEmpresa()) ppImageLogo->PictureData = *logo;
  } catch (const std::exception&) {
    // A logo that cannot be loaded leaves a blank picture and the report still prints.
    ppImageLogo->Clear();
  }
}

void TF_Rel_DivergenciaHomologacao::Pr_ImprimeDivergenciaHomologacao() {
  db::TQuery& q = Q_DivergenciaHomologacaoBoleto;
  // The query may still be open from an earlier print; closing it first makes Open run again with
  // the new keys.
  q.Close();
  q.ParamByName("SEQUENCIAL_CONTA_CORRENTE").SetValue(ContaUltimaVerificacao());
  q.ParamByName("ID_ESPECIE_COBRANCA").SetValue(EspecieUltimaVerificacao());
  q.Open();
  ppLabelUsuario->Caption = RetornaUsuario();
  ppLabelTitulo->Caption = "Divergências Homologação Boleto";
  ppR_DivergenciaHomologacao->Title = "Divergências Homologação Boleto";
  ppR_DivergenciaHomologacao->DeviceType = "Screen";
  ppR_DivergenciaHomologacao->Print();
}

}  // namespace nf::boletos
