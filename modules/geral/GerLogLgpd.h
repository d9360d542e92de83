#pragma once
// The LGPD log of personal-data transfers to outside institutions (banks, finance companies):
// one entry per transfer, a header (who, when, which customer, which process) and the item
// (what was sent to whom). Entries are collected in a container and posted to the web API.

#include "db/Marshal.h"

#include <QString>

#include <vector>

// The personal data sent.
class TGerLogLgpdDadosEnviadosModel : public TObjetoJson
{
public:
  QString Nome;
  QString Endereco;
  QString Cidade;
  QString Bairro;
  QString UF;
  QString Cep;
  QString Telefone;

  QString ClassName() const override { return QStringLiteral("TGerLogLgpdDadosEnviadosModel"); }
  void CamposJson(TCamposJson& c) override;
  QString ToJson();
};

// Header of one transfer.
class TGerLogLgpdCapaModel : public TObjetoJson
{
public:
  int Sequencia = 0;
  int Empresa = 0;
  int Revenda = 0;
  int Usuario = 0;
  QString DataEnvio;
  int Cliente = 0;
  QString Processo;

  QString ClassName() const override { return QStringLiteral("TGerLogLgpdCapaModel"); }
  void CamposJson(TCamposJson& c) override;
};

// What was sent, to which institution.
class TGerLogInformacaoModel : public TObjetoJson
{
public:
  std::vector<TGerLogLgpdDadosEnviadosModel> DadosEnviados;
  QString Instituicao;
  QString Cnpj;
  QString TipoDeInformacao;

  void AdicionaDadosEnviados(TGerLogLgpdDadosEnviadosModel Dado) { DadosEnviados.push_back(std::move(Dado)); }
  void AdicionaDadosEnviados(const std::vector<TGerLogLgpdDadosEnviadosModel>& Lista)
  {
    DadosEnviados.insert(DadosEnviados.end(), Lista.begin(), Lista.end());
  }

  QString ClassName() const override { return QStringLiteral("TGerLogInformacaoModel"); }
  void CamposJson(TCamposJson& c) override;
};

class TGerLogLgpd : public TObjetoJson
{
public:
  TGerLogLgpdCapaModel Capa;
  TGerLogInformacaoModel Item;

  QString ClassName() const override { return QStringLiteral("TGerLogLgpd"); }
  void CamposJson(TCamposJson& c) override;
};

// The entries of one operation, posted together.
class TGerLogLgpdContainer : public TObjetoJson
{
public:
  std::vector<TGerLogLgpd> Filtro;

  void AdicionaLog(TGerLogLgpd Info) { Filtro.push_back(std::move(Info)); }
  void AdicionaLog(TGerLogLgpdCapaModel Capa, TGerLogInformacaoModel Info)
  {
    TGerLogLgpd Log;
    Log.Capa = std::move(Capa);
    Log.Item = std::move(Info);
    Filtro.push_back(std::move(Log));
  }
  void AdicionaLog(const std::vector<TGerLogLgpd>& Lista) { Filtro.insert(Filtro.end(), Lista.begin(), Lista.end()); }

  QString ClassName() const override { return QStringLiteral("TGerLogLgpdContainer"); }
  void CamposJson(TCamposJson& c) override;
  QString ToJson();
};
