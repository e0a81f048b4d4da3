// The collection-file layouts of the banks that have them, and their hooks.
// The bank rule table (bkRegrasBancos.cpp) calls the hooks; the record
// tables are public so that a file can be read back field by field.
//
// Itaú CNAB400 (bkCob341.cpp), also used by bank 653 under its own code and
// name; Caixa CNAB240 and CNAB400 (bkCob104.cpp).
#pragma once
#include <string_view>

#include "boletos/BoletoKit/bkArquivoCNAB.h"
#include "boletos/BoletoKit/bkCobranca.h"
#include "platform/core/StringList.h"

namespace nf::boletos {

namespace cnab {

// Itaú CNAB400.
extern const TLeiaute kItauRemessaHeader, kItauRemessaDetalhe, kItauRemessaTrailer;
extern const TLeiaute kItauRetornoHeader, kItauRetornoDetalhe;

// Caixa CNAB240.
extern const TLeiaute kCaixa240HeaderArquivo, kCaixa240HeaderLote, kCaixa240SegmentoP,
    kCaixa240SegmentoQ, kCaixa240TrailerLote, kCaixa240TrailerArquivo;
extern const TLeiaute kCaixa240RetornoHeaderArquivo, kCaixa240RetornoHeaderLote,
    kCaixa240RetornoSegmentoT, kCaixa240RetornoSegmentoU;

// Caixa CNAB400.
extern const TLeiaute kCaixa400RemessaHeader, kCaixa400RemessaDetalhe, kCaixa400RemessaTrailer;
extern const TLeiaute kCaixa400RetornoHeader, kCaixa400RetornoDetalhe;

}  // namespace cnab

// The bank's code and name as its rule class gives them.
struct TBancoArquivo {
  std::string_view codigo;
  std::string_view nome;
};

// Remittance lines into `remessa` (emptied first); true when written.
bool GerarRemessaItau(const TBancoArquivo& banco, TbkCobranca& cobranca, core::TStringList& remessa);
// Titles of the return lines into the collection (emptied first, and left
// empty when the file is refused).
bool LerRetornoItau(const TBancoArquivo& banco, TbkCobranca& cobranca, cnab::TLinhasRetorno& retorno);

bool GerarRemessaCaixa(const TBancoArquivo& banco, TbkCobranca& cobranca, core::TStringList& remessa);
bool LerRetornoCaixa(const TBancoArquivo& banco, TbkCobranca& cobranca, cnab::TLinhasRetorno& retorno);

}  // namespace nf::boletos
