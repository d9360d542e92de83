#pragma once
// The parameter cache of the application object: answers of parameter flags and feature
// projects kept for 900 seconds, grouped by a group key ("PGER", a project code) and an item
// key (the flag's name, the caller's procedure name). Keys carry no company or dealership.

#include <QDateTime>
#include <QHash>
#include <QString>

#include <functional>
#include <memory>

// One cached value, a text ("T"/"F" for a Boolean) and the time it was last written.
class TDataStore
{
public:
  // A new entry counts as old: its last change is 480 hours before dtAgora.
  explicit TDataStore(const QDateTime& dtAgora);

  void SetData(bool bValor, const QDateTime& dtAgora);
  void SetData(const QString& sValor, const QDateTime& dtAgora);
  bool GetDataAsBoolean() const { return sPvDado == QLatin1String("T"); }
  QString GetDataAsString() const { return sPvDado; }
  QDateTime LastChange() const { return dtPvUltimaAlteracao; }

private:
  QString sPvDado;
  QDateTime dtPvUltimaAlteracao;
};

using IDataStore = std::shared_ptr<TDataStore>;

class TCacheParametros
{
public:
  using TRelogio = std::function<QDateTime()>;
  static constexpr int SegundosValidade = 900;

  explicit TCacheParametros(TRelogio Relogio = &QDateTime::currentDateTime);

  // Tests move time forward through the clock.
  void DefineRelogio(TRelogio Relogio) { fRelogio = std::move(Relogio); }
  QDateTime Agora() const { return fRelogio(); }

  // The item of a group, created (with its group) when missing; bNovo tells it was created now.
  IDataStore Item(const QString& sGrupo, const QString& sItem, bool& bNovo);
  // Fresh while now is not later than the last change plus 900 seconds.
  bool Fresco(const TDataStore& Dado) const;
  // Stores a Boolean answer at the current time.
  void Grava(TDataStore& Dado, bool bValor) const { Dado.SetData(bValor, Agora()); }
  void Limpa() { lstPvGrupos.clear(); }

private:
  TRelogio fRelogio;
  QHash<QString, QHash<QString, IDataStore>> lstPvGrupos;
};
