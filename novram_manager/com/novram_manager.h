#pragma once

#include "novram_manager/config/novram_config.h"
#include "platform/com/object.h"

#include <TreskoNovramManager.h>

/// Named, typed access to one memory image. A failure shows as a fallback value, a message box or a
/// report line; only a null output gives a failing HRESULT. A null text counts as empty.
class NovramManager final : public com::DualObject<INovramManager> {
public:
    NovramManager();

    STDMETHODIMP Coding() override;
    STDMETHODIMP Decoding() override;
    STDMETHODIMP GetAdress(char* name, int* result) override;
    STDMETHODIMP GetBcdString(char* name, BSTR* value) override;
    STDMETHODIMP GetEditNumber(char* name, int* number) override;
    STDMETHODIMP GetFactorSelectedItem(char* name, float* result) override;
    STDMETHODIMP GetFloat(char* name, float* value) override;
    STDMETHODIMP GetInt(char* name, int* value) override;
    STDMETHODIMP GetMemory(int adress, unsigned char* mem_byte) override;
    STDMETHODIMP GetNextItem(char* name, int* nr, BSTR* itemname, int* result) override;
    STDMETHODIMP GetNumberOfItems(char* name, int* number) override;
    STDMETHODIMP GetRange(char* name, int* begin, int* end) override;
    STDMETHODIMP GetSelectedItemNr(char* name, int* number) override;
    STDMETHODIMP GetString(char* name, BSTR* value) override;
    STDMETHODIMP GetTooltip(char* name, char* tip) override;
    STDMETHODIMP IsBitType(char* name, int* result) override;
    STDMETHODIMP IsEnabled(char* name, int* result) override;
    STDMETHODIMP IsFloatType(char* name, int* result) override;
    STDMETHODIMP IsIntType(char* name, int* result) override;
    STDMETHODIMP IsStringType(char* name, int* result) override;
    STDMETHODIMP SetBcdString(char* name, char* value) override;
    STDMETHODIMP SetBeginItems(char* name) override;
    STDMETHODIMP SetConfigfile(char* configfile, int* result) override;
    STDMETHODIMP SetConfigurationMemory() override;
    STDMETHODIMP SetDrive(char* drivename) override;
    STDMETHODIMP SetFloat(char* name, float value) override;
    STDMETHODIMP SetInt(char* name, int value) override;
    STDMETHODIMP SetMemory(int adress, unsigned char mem_byte) override;
    STDMETHODIMP SetPathConfig(char* path) override;
    STDMETHODIMP SetSelectedNumber(char* name, int selectedNumber) override;
    STDMETHODIMP SetString(char* name, char* value) override;
    STDMETHODIMP EnableLogging() override;
    STDMETHODIMP DisableLogging() override;

private:
    /// Tells the user, and gives true, when the name is not a parameter that the last load placed.
    bool CheckNotConfigured(char* name, const char* fallbackText);

    /// The frames of the members that name a parameter. Each runs its last argument with the name
    /// when the parameter is configured.
    template <class Value, class Getter>
    HRESULT GetNumber(char* name, Value* result, const char* fallbackText, Value fallback, Getter get);
    template <class Getter>
    HRESULT GetText(char* name, BSTR* value, Getter get);
    template <class Setter>
    HRESULT SetAndCode(char* name, Setter set);
    HRESULT IsOfType(char* name, const novram::ItemList& list, int* result);

    /// Nothing for a factor of no known form.
    std::optional<float> EvaluateFactor(const std::string& name, const std::string& factor) const;
    float FloatForFactor(const std::string& name, const char* caption, const std::string& complaint) const;
    novram::NextItemResult ResolveStringReference(std::string& text) const;

    novram::MemoryImage m_memory{};
    novram::NovramConfig m_config;
};
