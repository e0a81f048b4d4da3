// The change history of an outgoing invoice.
#include "invoices/HistoricoAlteracaoNFSaida.h"

#include "forms/SqlMarcadores.h"
#include "invoices/NotasFiscaisSql.h"
#include "runtime/ConsultasLocais.h"
#include "runtime/Library.h"

namespace nf::notas {

TF_HistoricoAlteracaoNFSaida::TF_HistoricoAlteracaoNFSaida(ui::TComponent* owner)
    : TF_Single_Form5(owner), dsHistorico(&Q_Historico) {
  Name = "F_HistoricoAlteracaoNFSaida";
  SetCaption("Histórico de alterações Efetuadas...");
  Position = ui::TPosition::poScreenCenter;
  Width = 800;
  Height = 450;
  consulta::Prepara(Q_Historico, "Q_Historico", sql::Q_Historico);
  dsHistorico.Name = "dsHistorico";
  DBGrid1 = ui::Place<ui::TDBGrid>(*this, this, "DBGrid1");
  DBGrid1->Align = ui::TAlign::alClient;
  DBGrid1->ReadOnly = true;
  DBGrid1->SetDataSource(&dsHistorico);
  struct Coluna {
    const char* campo;
    const char* titulo;
    int largura;
  };
  // The field names must match the columns that the history query returns; the widths are in the
  // grid's own units.
  static const Coluna colunas[] = {{"DATA", "Data", 110},          {"USUARIO", "Usuário", 90},
                                   {"NOME_TABELA", "Tabela", 120}, {"NOME_CAMPO", "Campo", 140},
                                   {"VALOR_ANTERIOR", "Valor Anterior", 150}, {"VALOR_NOVO", "Valor Novo", 150}};
  for (const Coluna& c : colunas) DBGrid1->AddColumn(c.campo, c.titulo, c.largura);
  // Binding the invoice in BeforeOpen rather than in FormShow means that whatever opens the query
  // gets the current number.
  Q_Historico.BeforeOpen = [this](db::TDataSet& d) { Q_HistoricoBeforeOpen(d); };
  DBGrid1->OnTitleClick = [this](ui::TColumn& c) { DBGrid1TitleClick(c); };
}

// The handler captures this form. It is removed before the members are destroyed, so the query
// cannot call back into a form that is going away.
TF_HistoricoAlteracaoNFSaida::~TF_HistoricoAlteracaoNFSaida() { Q_Historico.BeforeOpen = nullptr; }

void TF_HistoricoAlteracaoNFSaida::FormShow(ui::TObject* Sender) {
  TF_Single_Form5::FormShow(Sender);
  // Closing first forces a fresh read, so a form shown again for another invoice does not keep the
  // earlier rows.
  Q_Historico.Close();
  Q_Historico.Open();
}

void TF_HistoricoAlteracaoNFSaida::Q_HistoricoBeforeOpen(db::TDataSet&) {
  // SetSequencialNota must have run before the query opens; otherwise the number bound is its
  // initial 0.
  Q_Historico.ParamByName("sequencial_nota_saida").SetAsFloat(FSequencialNota);
}

// The browse base's title-click sort, on the grid's own query.
void TF_HistoricoAlteracaoNFSaida::DBGrid1TitleClick(ui::TColumn& Column) {
  OrdenaPorCampo(Q_Historico, Column.FieldName, MarcadorWhere::SeFaltarWhere);
}

}  // namespace nf::notas
