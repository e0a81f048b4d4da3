// The catalog the dialect targets translate against: a few of the host's
// tables, package routines and the MASTER link, fixed so that a finding
// replays the same way.
#pragma once
#include <string>
#include <vector>

#include "platform/db/oracle/Translator.h"

namespace fuzz {

// Fixed in the constructor and never changed afterwards, so one instance can serve every input and
// the pointers FindTable returns stay valid.
class FuzzCatalog : public db::oracle::Catalog {
public:
  FuzzCatalog() {
    using db::oracle::ParseDeclaredType;
    // Adds one table from plain names and type texts, parsing each type as a declaration would be.
    auto table = [&](const char* name, std::vector<std::pair<const char*, const char*>> columns) {
      db::oracle::TableDef t;
      t.name = name;
      for (const auto& [c, type] : columns) t.columns.push_back({c, ParseDeclaredType(type), false});
      tables_.push_back(std::move(t));
    };
    table("KORVA.PARAMETERS", {{"NAME", "VARCHAR2(60)"}, {"VALOR", "NUMBER(15,2)"}});
    table("KORVA.KORVA_SESSION", {{"NAME", "VARCHAR2(60)"}, {"C_VALUE", "VARCHAR2(200)"}, {"N_VALUE", "NUMBER"}});
    table("KORVA_NFE.NOTA_FISCAL", {{"ID_NOTA_FISCAL", "NUMBER(9)"}, {"NUMERO", "NUMBER(9)"}, {"SERIE", "VARCHAR2(3)"},
                                    {"DATA_EMISSAO", "DATE"}, {"VALOR", "NUMBER(15,2)"}, {"SITUACAO", "CHAR(1)"},
                                    {"XML", "CLOB"}, {"PDF", "BLOB"}});
    // The link is part of the stored name, so a lookup must carry "@MASTER" to find this table.
    table("KORVA_FIS.EMPRESA@MASTER", {{"CODIGO_EMPRESA", "NUMBER(4)"}, {"RAZAO_SOCIAL", "VARCHAR2(60)"}});
  }
  // A full name wins at once. A name without a schema is compared with the part after the dot, so
  // "NOTA_FISCAL" finds KORVA_NFE.NOTA_FISCAL; if two schemas had it, the result would be nullptr
  // instead of a guess. Letter case counts.
  const db::oracle::TableDef* FindTable(const std::string& name) override {
    const db::oracle::TableDef* found = nullptr;
    for (const auto& t : tables_) {
      if (t.name == name) return &t;
      size_t dot = t.name.find('.');
      if (name.find('.') == std::string::npos && t.name.compare(dot + 1, std::string::npos, name) == 0) {
        if (found) return nullptr;
        found = &t;
      }
    }
    return found;
  }
  // Routines are known only by their full upper-case names.
  bool IsHostFunction(const std::string& n) const override {
    return n == "KORVA.PKG_KORVA.GET_EMPRESA" || n == "KORVA.PKG_ERRO.MENSAGEM_ERRO";
  }
  bool IsHostProcedure(const std::string& n) const override {
    return n == "KORVA.PKG_KORVA.SET_EMPRESA" || n == "KORVA.SET_NLS_PARAMETERS";
  }
  std::string DefaultSchema() const override { return "KORVA"; }
  bool LinkExists(const std::string& link) override { return link == "MASTER"; }

private:
  std::vector<db::oracle::TableDef> tables_;
};

}  // namespace fuzz
