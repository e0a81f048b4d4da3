// TF_FiltroGlobal2: the filter dialog of the browse lists. The user writes
// criterion rows (connector, field, operator, one or two values); on OK the
// dialog rewrites the filtered query's WHERE part (after the line
// "/* Clausula WHERE */") and reopens it.
//
// Safety: a criterion's field must be one of the query's own fields (it
// reaches the SQL text only as a quoted name); every value is a bound
// parameter ("FILTRO_1", "FILTRO_2"... skipping names the query already
// uses). A criterion that names no field of the query, or an unknown
// operator or connector, is refused like any invalid criterion.
//
// Filtro(Q) outcomes:
//   Cancel            Q untouched, OK false
//   a date criterion not in dd/mm/yyyy   error box, silent abort, Q untouched
//   criteria refused by the test run     "Erro no Critério de Seleção!", Q untouched
//   valid             Q's SQL rewritten (previous filter dropped, ORDER BY
//                     part kept at the end), parameters given back, Q open,
//                     OK true
#pragma once
#include <string>
#include <vector>

#include "runtime/BaseForms.h"
#include "forms/DataControls.h"
#include "forms/MemoryDataSet.h"
#include "platform/db/Query.h"

namespace nf {

inline constexpr const char* kErroCriterio = "Erro no Critério de Seleção!";
inline constexpr const char* kDataInvalida = "Data Inválida!\n\rFormato válido : DD/MM/AAAA";

// The criterion columns: conector 2, campo 30, operador 15, valor1 40,
// valor2 40 characters.
std::vector<TDataSetMemoria::Coluna> ColunasCriterio();

class TF_FiltroGlobal2 : public TFilter {
public:
  explicit TF_FiltroGlobal2(ui::TComponent* owner);
  std::string className() const override { return "TF_FiltroGlobal2"; }

  bool OK = false;
  std::string CampoDefault;
  std::vector<core::Variant> ParametersValues;

  TDataSetMemoria Q_Criterio;
  db::TDataSource DS_Criterio;
  db::TQuery QryTeste;

  ui::TLabel* Label1;  // "Critério de Seleção"
  ui::TLabel* Label2;  // "Campo"
  ui::TLabel* Label3;  // "Operador"
  ui::TLabel* Label4;  // "Valor"
  TDBCtrlGrid* DBCtrlGrid1;
  TDBComboBox* DBComboBox3;  // connector
  TDBComboBox* DBComboBox1;  // field
  TDBComboBox* DBComboBox2;  // operator
  ui::TDBEdit* DBEdit1;      // VALOR1
  ui::TDBEdit* DBEdit2;      // VALOR2
  TDBNavigator* DBNavigator1;

  // Runs the dialog on the query; see the file comment.
  void Filtro(db::TQuery& Q);

  void B_OK1Click(ui::TObject* Sender);
  void B_Cancela1Click(ui::TObject* Sender);
  void Q_CriterioAfterInsert(db::TDataSet& DataSet);
  void DBComboBox2Change(ui::TObject* Sender);
  void DBEdit1Click(ui::TObject* Sender);
  void DBEdit2Click(ui::TObject* Sender);

private:
  struct Parametro {
    std::string nome;
    core::Variant valor;
    db::TFieldType tipo;
  };
  // The WHERE lines of the criteria and their parameters; false when a row
  // is invalid.
  bool MontaCriterios(db::TQuery& Q, const std::vector<std::string>& nomesProprios,
                      std::vector<std::string>& linhas,
                      std::vector<Parametro>& parametros);
  bool TestaCriterio(const core::TStringList& texto, bool comCriterios,
                     const std::vector<Parametro>& proprios, const std::vector<Parametro>& criterios);
};

}  // namespace nf
