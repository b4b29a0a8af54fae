// Sound configuration: devices, volumes and music options.
#pragma once

#include <string>

extern int snd_sfxdevice, snd_musicdevice, snd_channels, snd_samplerate;
extern int sfx_volume, music_volume, use_libsamplerate;
extern float libsamplerate_scale;
extern int gus_ram_kb;
extern char *gus_patch_path, *timidity_cfg_path;
extern int snd_sbport, snd_sbirq, snd_sbdma, snd_mport, snd_maxslicetime_ms;
extern char *snd_musiccmd, *snd_dmxoption;
extern int snd_cachesize, opl_io_port, snd_pitchshift, voice_volume, show_talk;

// Binds the sound variables of the chosen game and sets its defaults.
void SU_AttachSoundSettings();

// Opens the "Sound configuration" window.
void SU_OpenSoundPage();

// The option text's "-opl3" word, which the OPL type drop-down owns: a word
// delimited by blanks, not a part of a longer one.
bool SU_HasOpl3Word(const std::string &text);
// The text with the word added (after one blank) or removed, every other
// word kept as it was.
std::string SU_WithOpl3Word(const std::string &text, bool on);
